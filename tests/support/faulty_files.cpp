// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/faulty_files.h"

#include <algorithm>
#include <limits>

namespace fettarola::testing {

namespace {

class FaultyReadFile final : public ReadFile {
public:
    FaultyReadFile(FaultyFiles& Files, std::unique_ptr<ReadFile> Real)
        : m_Files(Files)
        , m_Real(std::move(Real))
    {
        ++m_Files.OpenHandles;
    }
    ~FaultyReadFile() override { --m_Files.OpenHandles; }

    const std::string& Path() const override { return m_Real->Path(); }
    std::int64_t Length() override { return m_Real->Length(); }
    std::string Read(std::size_t Count) override
    {
        m_Files.Check(Operation::Read, Path());
        return m_Real->Read(Count);
    }
    FileIdentity Identity() override { return m_Real->Identity(); }
    std::uint32_t Permissions() override { return m_Real->Permissions(); }
    FileStamp Stamp() override { return m_Real->Stamp(); }
    ReadFile& Real() { return *m_Real; }

private:
    FaultyFiles& m_Files;
    std::unique_ptr<ReadFile> m_Real;
};

class FaultyWrittenFile final : public WrittenFile {
public:
    FaultyWrittenFile(FaultyFiles& Files, std::unique_ptr<WrittenFile> Real)
        : m_Files(Files)
        , m_Real(std::move(Real))
    {
        ++m_Files.OpenHandles;
    }
    ~FaultyWrittenFile() override { --m_Files.OpenHandles; }

    const std::string& Target() const override { return m_Real->Target(); }
    const std::string& Name() const override { return m_Real->Name(); }
    std::optional<FileIdentity> Replaces() const override { return m_Real->Replaces(); }
    void Write(std::string_view Bytes) override
    {
        m_Files.Check(Operation::Write, Target());
        const std::int64_t Room = m_Files.Room();
        m_Real->Write(Bytes.substr(0, std::size_t(std::min<std::int64_t>(Room, Bytes.size()))));
        m_Files.CountWritten(std::int64_t(Bytes.size()), Target());
    }
    void WriteAt(std::int64_t Offset, std::string_view Bytes) override
    {
        m_Files.Check(Operation::WriteAt, Target());
        m_Real->WriteAt(Offset, Bytes);
    }
    std::int64_t CopyFrom(ReadFile& Source, std::int64_t Count, ByteWatcher* Watcher) override
    {
        m_Files.Check(Operation::Copy, Source.Path());
        m_Files.Check(Operation::Copy, Target());
        ReadFile& RealSource = static_cast<FaultyReadFile&>(Source).Real();
        const std::int64_t Room = m_Files.Room();
        const std::int64_t Moved = m_Real->CopyFrom(RealSource, std::min(Count, Room), Watcher);
        m_Files.CountWritten(Moved, Target());
        // A full disk shows only when a byte is left that does not fit.
        if (Moved == Room && Count > Room && RealSource.Read(1).size() == 1)
            m_Files.CountWritten(1, Target());
        return Moved;
    }
    void Flush() override
    {
        m_Files.Check(Operation::Flush, Target());
        m_Real->Flush();
    }
    WrittenFile& Real() { return *m_Real; }
    void Close() override
    {
        m_Files.Check(Operation::Close, Target());
        m_Real->Close();
    }
    void Commit() override
    {
        m_Files.Check(Operation::Rename, Target());
        m_Real->Commit();
    }
    void Discard() override
    {
        m_Files.Check(Operation::Remove, Target());
        m_Real->Discard();
    }
    std::unique_ptr<ReadFile> ReadBack() override
    {
        m_Files.Check(Operation::Open, Target());
        return std::make_unique<FaultyReadFile>(m_Files, m_Real->ReadBack());
    }

private:
    FaultyFiles& m_Files;
    std::unique_ptr<WrittenFile> m_Real;
};

class FaultyRecord final : public IntentRecord {
public:
    FaultyRecord(FaultyFiles& Files, std::unique_ptr<IntentRecord> Real, std::string Path)
        : m_Files(Files)
        , m_Real(std::move(Real))
        , m_Path(std::move(Path))
    {
    }
    std::string Read() override { return m_Real->Read(); }
    void Append(std::string_view Bytes) override
    {
        m_Files.Check(Operation::Record, m_Path);
        m_Real->Append(Bytes);
    }
    void Replace(std::string_view Bytes) override
    {
        m_Files.Check(Operation::Record, m_Path);
        m_Real->Replace(Bytes);
    }
    void Remove() override
    {
        m_Files.Check(Operation::Remove, m_Path);
        m_Real->Remove();
    }

private:
    FaultyFiles& m_Files;
    std::unique_ptr<IntentRecord> m_Real;
    std::string m_Path;
};

} // namespace

void FaultyFiles::Rename(const std::string& From, const std::string& To, MoveRole Role)
{
    if (Role == MoveRole::Work)
        Check(Operation::SetAside, From);
    else
        Check(Operation::Restore, To);
    m_Real->Rename(From, To, Role);
}

std::unique_ptr<IntentRecord> FaultyFiles::HoldIntentRecord(const std::string& Path)
{
    std::unique_ptr<IntentRecord> Real = m_Real->HoldIntentRecord(Path);
    if (!Real) return nullptr;
    return std::make_unique<FaultyRecord>(*this, std::move(Real), Path);
}

void FaultyFiles::Remove(const std::string& Path)
{
    Check(Operation::Remove, Path);
    m_Real->Remove(Path);
}

void FaultyFiles::FlushAll(const std::vector<WrittenFile*>& Written, const std::string& Folder)
{
    for (WrittenFile* File : Written)
        Check(Operation::Flush, File->Target());
    std::vector<WrittenFile*> Real;
    for (WrittenFile* File : Written)
        Real.push_back(&static_cast<FaultyWrittenFile*>(File)->Real());
    m_Real->FlushAll(Real, Folder);
}

void FaultyFiles::FlushFolder(const std::string& Folder, MoveRole Role)
{
    Check(Operation::FlushFolder, Folder);
    m_Real->FlushFolder(Folder, Role);
}

std::vector<std::string> FaultyFiles::TemporariesIn(const std::string& Folder)
{
    return m_Real->TemporariesIn(Folder);
}

FaultyFiles::FaultyFiles(CopyMethod Method)
    : m_Real(MakeSystemFiles(Method))
{
}

void FaultyFiles::FailOn(Operation Op, std::string PathEnding, FailureKind Kind)
{
    m_Faults.push_back({ Op, std::move(PathEnding), Kind });
}

void FaultyFiles::Check(Operation Op, const std::string& Path)
{
    if (BeforeOperation) BeforeOperation(Op, Path);
    for (const Fault& Rule : m_Faults) {
        // A write fault holds for the header written last too.
        const bool Matches
            = Rule.Op == Op || (Rule.Op == Operation::Write && Op == Operation::WriteAt);
        if (Matches && Path.ends_with(Rule.PathEnding)) throw MakeFailure(Rule.Kind, Path);
    }
}

std::int64_t FaultyFiles::Room() const
{
    if (!WrittenLimit) return std::numeric_limits<std::int64_t>::max();
    return std::max<std::int64_t>(*WrittenLimit - m_Written, 0);
}

void FaultyFiles::CountWritten(std::int64_t Bytes, const std::string& Path)
{
    m_Written += Bytes;
    WrittenTo[Path] += Bytes;
    if (WrittenLimit && m_Written > *WrittenLimit) {
        m_Written = *WrittenLimit;
        throw MakeFailure(FailureKind::DiskFull, Path);
    }
}

std::unique_ptr<ReadFile> FaultyFiles::OpenRead(const std::string& Path)
{
    Opened.push_back(Path);
    Check(Operation::Open, Path);
    return std::make_unique<FaultyReadFile>(*this, m_Real->OpenRead(Path));
}

std::unique_ptr<WrittenFile> FaultyFiles::CreateBeside(
    const std::string& Target, std::uint32_t Permissions, Placement Where)
{
    Opened.push_back(Target);
    Check(Operation::Create, Target);
    return std::make_unique<FaultyWrittenFile>(
        *this, m_Real->CreateBeside(Target, Permissions, Where));
}

} // namespace fettarola::testing
