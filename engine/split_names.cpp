// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/split_names.h"

#include "engine/engine_texts.h"
#include "engine/set_sums.h"

namespace fettarola {

PieceHeader HeaderAt(FileServices& Files, const std::string& Name)
{
    try {
        return ReadPieceHeader(Files.OpenRead(Name)->Read(PieceHeaderSize));
    } catch (const HostFailure&) {
        return {};
    }
}

SetNames::SetNames(HostServices& Host, const std::string& Filename, const std::string& PieceBase,
    std::string HeaderTail)
    : m_Host(Host)
    , m_Files(Host.Files())
    , m_Filename(Filename)
    , m_Units(m_Files.CharactersOfNames())
    , m_HeaderTail(std::move(HeaderTail))
    , m_FirstPiece(PieceName(PieceBase, 0, m_Units))
    , m_SumsPath(
          FolderPart(PieceBase) + std::string(FileNamePart(Filename)) + std::string(SumsExtension))
    , m_StaleTails { m_HeaderTail }
{
}

bool SetNames::MayTakePieceName(const std::string& Name)
{
    if (m_Foreign) return true;
    const PieceHeader Header = HeaderAt(m_Files, Name);
    if (Header.HasMagic && Header.NameTail == m_HeaderTail) return true;
    m_Foreign = Name;
    m_ForeignHeader = Header;
    if (!MayReplace(Name, Header)) return false;
    if (Header.HasMagic) m_StaleTails.push_back(Header.NameTail);
    return true;
}

SumsAtName SetNames::LookAtSumsName()
{
    if (!m_Files.NameTaken(m_SumsPath)) return SumsAtName::Free;
    // A link is asked about even when it leads to this set's sums: the user
    // made it, and the commit's rename would replace it.
    if (!m_Files.IsLink(m_SumsPath) && IsSumsOfThisSet()) return SumsAtName::OwnSet;
    const MessageAnswer Answer = m_Host.ShowMessage(
        std::string(texts::ForeignSumsBefore) + m_SumsPath + std::string(texts::ForeignSumsAfter),
        MessageKind::ConfirmQuestion, std::string(texts::ReplaceTitle));
    return Answer == MessageAnswer::Yes ? SumsAtName::Replace : SumsAtName::Kept;
}

// Whether the file at the sums name reads as the sums file of a set of this
// source: its joined file's line, its first piece's, and lines for pieces of
// this set's names only. The joined file's line alone is what xxhsum -H2
// writes for the source: the user's, kept unless they say.
bool SetNames::IsSumsOfThisSet()
{
    const SetSums Found = ReadSetSums(m_Files, m_FirstPiece, m_Filename, MaxPieceCount);
    const bool Ours = Found.State == SumsState::Usable
        && Found.ForPiece(std::string(FileNamePart(m_FirstPiece)));
    if (Ours) m_EarlierJoined = Found.Joined;
    return Ours;
}

bool SetNames::MayReplaceSameNamedSet(const std::string& Folder, const Digest& Source)
{
    if (Folder.empty() || !m_EarlierJoined || *m_EarlierJoined == Source) return true;
    const std::string SourceFolder = FolderPart(m_Filename);
    if (m_Files.Identify(SourceFolder.empty() ? "." : SourceFolder) == m_Files.Identify(Folder))
        return true;
    const PieceHeader Header = HeaderAt(m_Files, m_FirstPiece);
    if (!Header.HasMagic) return true;
    return MayReplace(m_FirstPiece, Header);
}

std::optional<std::string> SetNames::ReplacedSums()
{
    if (!m_Foreign || !m_ForeignHeader.HasMagic) return std::nullopt;
    const std::optional<std::string> Tail = m_Files.TailFromHeader(m_ForeignHeader.NameTail);
    if (!Tail) return std::nullopt;
    const std::string OtherSums = FolderPart(m_FirstPiece)
        + std::string(FileNamePart(JoinedName(*m_Foreign, *Tail, m_Units)))
        + std::string(SumsExtension);
    if (OtherSums == m_SumsPath || !m_Files.Identify(OtherSums)) return std::nullopt;
    return OtherSums;
}

// The question names the other file's set when the header tells whose it
// is, else the file alone.
bool SetNames::MayReplace(const std::string& Taken, const PieceHeader& Header)
{
    std::string Question;
    const std::optional<std::string> Tail
        = Header.HasMagic ? m_Files.TailFromHeader(Header.NameTail) : std::nullopt;
    if (Tail) {
        Question = std::string(texts::ForeignSetBefore) + Taken
            + std::string(texts::ForeignSetMiddle) + JoinedName(Taken, *Tail, m_Units)
            + std::string(texts::ForeignSetAfter);
    } else {
        Question
            = std::string(texts::ForeignFileBefore) + Taken + std::string(texts::ForeignFileAfter);
    }
    return m_Host.ShowMessage(
               Question, MessageKind::ConfirmQuestion, std::string(texts::ReplaceTitle))
        == MessageAnswer::Yes;
}

} // namespace fettarola
