// SPDX-License-Identifier: GPL-3.0-or-later

#include "host/user_text.h"

#include <atomic>

namespace fettarola {

namespace {

// Set once before any thread starts, read by every thread after.
std::atomic<const Catalogue*> Chosen { nullptr };

} // namespace

void UseCatalogue(const Catalogue* Catalogue)
{
    Chosen.store(Catalogue, std::memory_order_release);
}

const Catalogue* ChosenCatalogue() { return Chosen.load(std::memory_order_acquire); }

std::string_view Translated(std::string_view Id)
{
    const Catalogue* Current = ChosenCatalogue();
    if (Current == nullptr || Id.empty()) return Id;
    const std::string_view Found = Current->Find(Id);
    return Found.empty() ? Id : Found;
}

std::string_view TranslatedIn(std::string_view Context, std::string_view Id)
{
    const Catalogue* Current = ChosenCatalogue();
    if (Current == nullptr) return Id;
    std::string Key(Context);
    Key.push_back('\x04');
    Key.append(Id);
    const std::string_view Found = Current->Find(Key);
    return Found.empty() ? Id : Found;
}

} // namespace fettarola
