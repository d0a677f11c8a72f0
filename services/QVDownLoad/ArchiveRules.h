// What an archive may hold before anything of it is written, the same for
// both readers (libarchive on Linux, minizip on Windows). An update carries
// a handful of files: the limits are far above that, and refuse an archive
// that would fill the disk or take minutes before a byte is written.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace qvdownload {

inline constexpr long long kMaxUnpackedBytes = 1LL << 30;  // per archive
inline constexpr size_t kMaxEntries = 64;
// Unpacked bytes per archive byte: program files compress a few times, a
// bomb a thousand times. Small archives are not held to it.
inline constexpr long long kMaxRatio = 100;
inline constexpr long long kRatioFreeBytes = 1LL << 20;

enum class EntryKind { File, Folder, Symlink, Hardlink, Other };

// One entry as its archive describes it.
struct Entry {
  std::string name;  // the bytes the archive holds
  EntryKind kind = EntryKind::File;
  bool sizeDeclared = false;
  long long size = 0;  // declared unpacked size
};

// Checks the entries of one archive in order; every method raises
// DownloadError with the refusal's text.
class ArchiveCheck {
 public:
  explicit ArchiveCheck(std::string archive) : archive_(std::move(archive)) {}
  // A plain file with a plain name, seen once, within the caps.
  void Admit(const Entry& entry);
  // After the last entry: the unpacked total against the archive's size.
  void AdmitArchiveSize(long long archiveBytes) const;
  // Entry i of a second reading, which must be the one admitted.
  void Recheck(size_t i, const Entry& entry) const;
  size_t Count() const { return sizes_.size(); }
  long long Size(size_t i) const { return sizes_[i]; }

 private:
  std::string archive_;
  std::set<std::string> names_;  // folded to lower case: Windows holds one of a.dll and A.DLL
  std::vector<std::string> order_;
  std::vector<long long> sizes_;
  long long total_ = 0;
};

// The name of an entry that may be written, else raises (links, folders,
// names with a folder part, "." and "..", names Windows cannot hold).
std::string CheckedName(const Entry& entry);
// An entry name as an error text may show it: control characters (a line
// break would start a line of its own in a log) as "\xNN".
std::string Shown(const std::string& name);
// The text of an entry whose data run past the size it declares.
std::string HoldsMoreText(const std::string& dest, long long declared);
std::string ChangedText(const std::string& archive);

}  // namespace qvdownload
