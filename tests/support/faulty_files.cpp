#include "tests/support/faulty_files.h"

#include <algorithm>

namespace fettarola::testing {

void FaultyFiles::FailOn(Operation Op, std::string PathEnding, FailureKind Kind)
{
    Faults.push_back({ Op, std::move(PathEnding), Kind });
}

void FaultyFiles::Check(Operation Op, const std::string& Path)
{
    for (const Fault& Rule : Faults) {
        if (Rule.Op == Op && Path.ends_with(Rule.PathEnding)) throw MakeFailure(Rule.Kind, Path);
    }
}

std::string& FaultyFiles::PathOf(FileNumber Number)
{
    return Paths[Number == FileNumber::Read ? 0 : 1];
}

void FaultyFiles::Open(FileNumber Number, const std::string& Path)
{
    Opened.push_back(Path);
    Check(Operation::Open, Path);
    Real.Open(Number, Path);
    PathOf(Number) = Path;
}

std::string FaultyFiles::OpenTemporary(const std::string& Target)
{
    std::string Path = Real.OpenTemporary(Target);
    PathOf(FileNumber::Written) = Target;
    return Path;
}

std::string FaultyFiles::Read(FileNumber Number, std::size_t Count)
{
    Check(Operation::Read, PathOf(Number));
    return Real.Read(Number, Count);
}

void FaultyFiles::CountWritten(std::int64_t Bytes)
{
    Written += Bytes;
    if (WrittenLimit && Written > *WrittenLimit)
        throw MakeFailure(FailureKind::DiskFull, PathOf(FileNumber::Written));
}

void FaultyFiles::Write(FileNumber Number, std::string_view Bytes)
{
    Check(Operation::Write, PathOf(Number));
    if (Number == FileNumber::Written && WrittenLimit) {
        const std::int64_t Room = std::max<std::int64_t>(*WrittenLimit - Written, 0);
        Real.Write(
            Number, Bytes.substr(0, std::size_t(std::min<std::int64_t>(Room, Bytes.size()))));
        CountWritten(std::int64_t(Bytes.size()));
        return;
    }
    Real.Write(Number, Bytes);
}

std::int64_t FaultyFiles::Copy(FileNumber From, FileNumber To, std::int64_t Count)
{
    Check(Operation::Copy, PathOf(From));
    if (!WrittenLimit) return Real.Copy(From, To, Count);
    const std::int64_t Room = std::max<std::int64_t>(*WrittenLimit - Written, 0);
    const std::int64_t Moved = Real.Copy(From, To, std::min(Count, Room));
    Written += Moved;
    // A full disk shows only when a byte is left that does not fit.
    if (Moved == Room && Count > Room && !Real.AtEnd(From)) CountWritten(1);
    return Moved;
}

void FaultyFiles::Close(FileNumber Number)
{
    Check(Operation::Close, PathOf(Number));
    Real.Close(Number);
}

void FaultyFiles::Release(FileNumber Number) noexcept { Real.Release(Number); }

void FaultyFiles::Rename(const std::string& From, const std::string& To)
{
    Check(Operation::Rename, To);
    Real.Rename(From, To);
}

} // namespace fettarola::testing
