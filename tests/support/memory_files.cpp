// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/memory_files.h"

#include "host/failures.h"

#include <algorithm>

namespace fettarola::testing {

namespace {

std::string FolderOf(const std::string& Path)
{
    const auto Slash = Path.rfind('/');
    return Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1);
}

class MemoryReadFile final : public ReadFile {
public:
    MemoryReadFile(
        MemoryFiles& Files, std::shared_ptr<MemoryFiles::File> Contents, std::string Path)
        : m_Files(Files)
        , m_Contents(std::move(Contents))
        , m_Path(std::move(Path))
    {
    }
    const std::string& Path() const override { return m_Path; }
    std::int64_t Length() override { return std::int64_t(m_Contents->Bytes.size()); }
    std::string Read(std::size_t Count) override
    {
        m_Files.Count("Read", m_Path, OperationRole::Work);
        const std::size_t Start = std::min(m_Position, m_Contents->Bytes.size());
        std::string Bytes = m_Contents->Bytes.substr(Start, Count);
        m_Position = Start + Bytes.size();
        return Bytes;
    }
    FileIdentity Identity() override { return { 1, m_Contents->Inode }; }
    std::uint32_t Permissions() override { return 0644; }
    FileStamp Stamp() override
    {
        return { std::int64_t(m_Contents->Bytes.size()), m_Contents->Version };
    }

private:
    MemoryFiles& m_Files;
    std::shared_ptr<MemoryFiles::File> m_Contents;
    std::string m_Path;
    std::size_t m_Position = 0;
};

class MemoryWrittenFile final : public WrittenFile {
public:
    MemoryWrittenFile(MemoryFiles& Files, std::shared_ptr<MemoryFiles::File> Contents,
        std::string Temporary, std::string Target)
        : m_Files(Files)
        , m_Contents(std::move(Contents))
        , m_Temporary(std::move(Temporary))
        , m_Target(std::move(Target))
        // A file made under its target's own name replaced nothing.
        , m_Replaces(m_Temporary == m_Target ? std::nullopt : Files.Identify(m_Target))
    {
    }
    ~MemoryWrittenFile() override
    {
        if (!m_Files.Dead() && !m_Committed && !m_Temporary.empty()) m_Files.Erase(m_Temporary);
    }
    const std::string& Target() const override { return m_Target; }
    const std::string& Name() const override { return m_Committed ? m_Target : m_Temporary; }
    std::optional<FileIdentity> Replaces() const override { return m_Replaces; }
    void Write(std::string_view Bytes) override
    {
        m_Files.Count("Write", m_Target, OperationRole::Work);
        m_Contents->Bytes += Bytes;
    }
    void WriteAt(std::int64_t Offset, std::string_view Bytes) override
    {
        m_Files.Count("WriteAt", m_Target, OperationRole::Work);
        std::string& Contents = m_Contents->Bytes;
        if (Contents.size() < std::size_t(Offset) + Bytes.size())
            Contents.resize(std::size_t(Offset) + Bytes.size());
        Contents.replace(std::size_t(Offset), Bytes.size(), Bytes);
    }
    std::int64_t CopyFrom(ReadFile& Source, std::int64_t Count, ByteWatcher* Watcher) override
    {
        m_Files.Count("CopyFrom", m_Target, OperationRole::Work);
        const std::string Bytes = Source.Read(std::size_t(Count));
        if (Watcher != nullptr) Watcher->See(Bytes);
        m_Contents->Bytes += Bytes;
        return std::int64_t(Bytes.size());
    }
    void Flush() override { m_Files.Count("Flush", m_Target, OperationRole::Work); }
    void Close() override { m_Files.Count("Close", m_Target, OperationRole::Work); }
    void Commit() override
    {
        m_Files.Count("Commit", m_Target, OperationRole::Work);
        if (m_Temporary != m_Target) m_Files.Move(m_Temporary, m_Target);
        m_Committed = true;
    }
    void Discard() override
    {
        const std::string& Name = m_Committed ? m_Target : m_Temporary;
        // Discarded already: nothing to remove, nothing that could fail.
        if (Name.empty()) return;
        m_Files.Count("Discard", Name, OperationRole::CleanUp);
        m_Files.Erase(Name);
        m_Temporary.clear();
        m_Committed = false;
    }
    std::unique_ptr<ReadFile> ReadBack() override
    {
        return m_Files.OpenRead(m_Committed ? m_Target : m_Temporary);
    }

private:
    MemoryFiles& m_Files;
    std::shared_ptr<MemoryFiles::File> m_Contents;
    std::string m_Temporary;
    std::string m_Target;
    std::optional<FileIdentity> m_Replaces;
    bool m_Committed = false;
};

// Appends to the files' Sent; its bytes cannot be called back.
class MemoryStandardOutput final : public WrittenFile {
public:
    explicit MemoryStandardOutput(MemoryFiles& Files)
        : m_Files(Files)
    {
    }
    const std::string& Target() const override { return m_Name; }
    const std::string& Name() const override { return m_Name; }
    std::optional<FileIdentity> Replaces() const override { return std::nullopt; }
    void Write(std::string_view Bytes) override
    {
        m_Files.Count("Write", m_Name, OperationRole::Work);
        m_Files.Sent += Bytes;
    }
    void WriteAt(std::int64_t, std::string_view) override
    {
        throw MakeFailure(FailureKind::InvalidArgument, m_Name);
    }
    std::int64_t CopyFrom(ReadFile& Source, std::int64_t Count, ByteWatcher* Watcher) override
    {
        m_Files.Count("CopyFrom", m_Name, OperationRole::Work);
        const std::string Bytes = Source.Read(std::size_t(Count));
        if (Watcher != nullptr) Watcher->See(Bytes);
        m_Files.Sent += Bytes;
        return std::int64_t(Bytes.size());
    }
    void Flush() override { m_Files.Count("Flush", m_Name, OperationRole::Work); }
    void Close() override { m_Files.Count("Close", m_Name, OperationRole::Work); }
    void Commit() override { }
    void Discard() override { }
    std::unique_ptr<ReadFile> ReadBack() override
    {
        throw MakeFailure(FailureKind::InvalidArgument, m_Name);
    }

private:
    MemoryFiles& m_Files;
    std::string m_Name = "standard output";
};

class MemoryRecord final : public IntentRecord {
public:
    MemoryRecord(MemoryFiles& Files, std::string Path)
        : m_Files(Files)
        , m_Path(std::move(Path))
    {
    }
    // A kill lets go of the hold as the kernel would.
    ~MemoryRecord() override { m_Files.LetGo(m_Path); }
    std::string Read() override
    {
        m_Files.Count("RecordRead", m_Path, OperationRole::Work);
        const auto Found = m_Files.Files().find(m_Path);
        return Found == m_Files.Files().end() ? std::string() : Found->second->Bytes;
    }
    void Append(std::string_view Bytes) override
    {
        m_Files.Count("RecordAppend", m_Path, OperationRole::Work);
        Contents().Bytes += Bytes;
    }
    void Replace(std::string_view Bytes) override
    {
        m_Files.Count("RecordReplace", m_Path, OperationRole::Work);
        Contents().Bytes = Bytes;
    }
    void Remove() override
    {
        m_Files.Count("RecordRemove", m_Path, OperationRole::CleanUp);
        m_Files.Erase(m_Path);
    }

private:
    MemoryFiles::File& Contents()
    {
        if (m_Files.Files().count(m_Path) == 0) m_Files.Put(m_Path, {});
        return *m_Files.Files().at(m_Path);
    }

    MemoryFiles& m_Files;
    std::string m_Path;
};

} // namespace

std::string MemoryFiles::TemporaryBeside(const std::string& Path)
{
    return FolderOf(Path) + ".fettarola-" + std::to_string(m_NextInode++) + ".tmp";
}

void MemoryFiles::Rename(const std::string& From, const std::string& To, MoveRole Role)
{
    Count("Rename", From, Role == MoveRole::Work ? OperationRole::Work : OperationRole::CleanUp);
    Move(From, To);
}

std::unique_ptr<IntentRecord> MemoryFiles::HoldIntentRecord(const std::string& Path)
{
    Count("HoldIntentRecord", Path, OperationRole::Work);
    if (!m_Held.insert(Path).second) return nullptr;
    if (m_Files.count(Path) == 0) Put(Path, {});
    return std::make_unique<MemoryRecord>(*this, Path);
}

void MemoryFiles::Remove(const std::string& Path)
{
    Count("Remove", Path, OperationRole::CleanUp);
    m_Files.erase(Path);
}

void MemoryFiles::FlushAll(const std::vector<WrittenFile*>& /*Written*/, const std::string& Folder)
{
    Count("FlushAll", Folder, OperationRole::Work);
}

void MemoryFiles::FlushFolder(const std::string& Folder, MoveRole Role)
{
    Count("FlushFolder", Folder,
        Role == MoveRole::Work ? OperationRole::Work : OperationRole::CleanUp);
}

std::vector<std::string> MemoryFiles::TemporariesIn(const std::string& Folder)
{
    std::vector<std::string> Found;
    for (const auto& [Name, Contents] : m_Files) {
        if (FolderOf(Name) == Folder && Name.ends_with(".tmp")
            && Name.substr(Folder.size()).starts_with(".fettarola-"))
            Found.push_back(Name);
    }
    return Found;
}

void MemoryFiles::Put(const std::string& Name, std::string Bytes)
{
    m_Files[Name] = std::make_shared<File>(File { std::move(Bytes), m_NextInode++ });
}

std::unique_ptr<ReadFile> MemoryFiles::OpenRead(const std::string& Path)
{
    Count("OpenRead", Path, OperationRole::Work);
    const auto Found = m_Files.find(Path);
    if (Found == m_Files.end()) throw MakeFailure(FailureKind::FileNotFound, Path);
    return std::make_unique<MemoryReadFile>(*this, Found->second, Path);
}

std::unique_ptr<WrittenFile> MemoryFiles::CreateBeside(
    const std::string& Target, std::uint32_t /*Permissions*/, Placement Where)
{
    Count("CreateBeside", Target, OperationRole::Work);
    if (Where == Placement::TargetWhenFree && m_Files.count(Target) == 0) {
        Put(Target, {});
        return std::make_unique<MemoryWrittenFile>(*this, m_Files[Target], Target, Target);
    }
    const std::string Temporary
        = FolderOf(Target) + ".fettarola-" + std::to_string(m_NextInode) + ".tmp";
    Put(Temporary, {});
    return std::make_unique<MemoryWrittenFile>(*this, m_Files[Temporary], Temporary, Target);
}

std::unique_ptr<WrittenFile> MemoryFiles::StandardOutput()
{
    return std::make_unique<MemoryStandardOutput>(*this);
}

std::optional<FileIdentity> MemoryFiles::Identify(const std::string& Path)
{
    const auto Found = m_Files.find(Path);
    if (Found == m_Files.end()) return std::nullopt;
    return FileIdentity { 1, Found->second->Inode };
}

void MemoryFiles::PlanFault(std::int64_t At, FaultKind Kind) { m_Planned[At] = Kind; }

void MemoryFiles::ResetFaults()
{
    m_Planned.clear();
    m_Met.clear();
    m_Interrupted = false;
    m_Dead = false;
    m_Operations = 0;
}

void MemoryFiles::Count(std::string_view Operation, const std::string& Path, OperationRole Role)
{
    const std::lock_guard<std::recursive_mutex> Counting(m_Counting);
    if (m_Dead) throw Killed {};
    const std::int64_t Number = m_Operations++;
    if (BeforeOperation) BeforeOperation(Number, Operation, Path);
    const auto Planned = m_Planned.find(Number);
    if (Planned != m_Planned.end()) {
        m_Met.push_back({ Number, Planned->second, Role, std::string(Operation), Path });
        if (Planned->second == FaultKind::Failure)
            throw MakeFailure(FailureKind::InputOutput, Path);
        if (Planned->second == FaultKind::Kill) {
            m_Dead = true;
            throw Killed {};
        }
        m_Interrupted = true;
    }
    // SIGINT's number: what a Ctrl-C would have brought.
    if (m_Interrupted && Role == OperationRole::Work) throw Interrupted(2);
}

void MemoryFiles::Move(const std::string& From, const std::string& To)
{
    const auto Found = m_Files.find(From);
    if (Found == m_Files.end()) throw MakeFailure(FailureKind::FileNotFound, From);
    m_Files[To] = Found->second;
    m_Files.erase(From);
}

} // namespace fettarola::testing
