// The unpack: a zip archive read twice with libarchive, once to check every
// entry (names, kinds, count and declared sizes) and once to write the
// files, so a hostile archive writes nothing. An update carries a handful of
// files: the limits below are far above that, and refuse an archive that
// would fill the disk or take minutes before a byte is written.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "QVDownLoad.h"

namespace qvdownload {

namespace {

constexpr la_int64_t kMaxBytes = la_int64_t{1} << 30;  // per archive, unpacked
constexpr size_t kMaxEntries = 64;
// Unpacked bytes per archive byte: program files compress a few times, a
// bomb a thousand times. Small archives are not held to it.
constexpr la_int64_t kMaxRatio = 100;
constexpr la_int64_t kRatioFreeBytes = la_int64_t{1} << 20;

using Reader = std::unique_ptr<archive, int (*)(archive*)>;

// libarchive's reason for the last failure; it has none for some damage.
std::string Why(archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "the archive is damaged";
}

Reader OpenArchive(const std::string& file) {
  Reader a(archive_read_new(), &archive_read_free);
  if (!a) throw DownloadError("out of memory");
  archive_read_support_format_zip(a.get());
  if (archive_read_open_filename(a.get(), file.c_str(), 1 << 16) != ARCHIVE_OK)
    throw DownloadError("cannot read archive \"" + file + "\": " + Why(a.get()));
  return a;
}

// Calls each for every entry in order; raises for a damaged archive.
void ForEachEntry(archive* a, const std::string& file, const std::function<void(archive_entry*)>& each) {
  for (;;) {
    archive_entry* entry = nullptr;
    int rc = archive_read_next_header(a, &entry);
    if (rc == ARCHIVE_EOF) return;
    if (rc != ARCHIVE_OK) throw DownloadError("cannot read archive \"" + file + "\": " + Why(a));
    each(entry);
  }
}

// An entry name as an error text may show it: control characters (a line
// break would start a line of its own in a log) as "\xNN".
std::string Shown(const std::string& name) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
    else out += static_cast<char>(c);
  }
  return out;
}

// The entry's name when it is a plain file that may be written; raises otherwise.
std::string CheckedName(archive_entry* entry) {
  const char* raw = archive_entry_pathname(entry);
  std::string name = raw ? raw : "";
  auto refuse = [&](const std::string& why) {
    throw DownloadError("archive entry \"" + Shown(name) + "\" refused: " + why);
  };
  if (archive_entry_symlink(entry) || archive_entry_filetype(entry) == AE_IFLNK) refuse("it is a symbolic link");
  if (archive_entry_hardlink(entry)) refuse("it is a hard link");
  if (archive_entry_filetype(entry) != AE_IFREG) refuse("it is not a plain file");
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos)
    refuse("only plain file names, without folders, are unpacked");
  return name;
}

// The entry's declared size; raises for an entry that declares none.
la_int64_t DeclaredSize(archive_entry* entry, const std::string& name) {
  if (!archive_entry_size_is_set(entry) || archive_entry_size(entry) < 0)
    throw DownloadError("archive entry \"" + Shown(name) + "\" refused: it declares no size");
  return archive_entry_size(entry);
}

// The entry's data (at most its declared size) into a new file beside dest;
// returns its name. Not synced: the caller syncs the folder once.
std::string WriteBeside(archive* a, const std::string& dest, la_int64_t declared) {
  std::string temp = dest + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) throw DownloadError("cannot create a file beside \"" + dest + "\": " + std::strerror(errno));
  auto fail = [&](const std::string& why) {
    close(fd);
    unlink(temp.c_str());
    throw DownloadError(why);
  };
  char buf[1 << 16];
  la_int64_t written = 0;
  for (;;) {
    la_ssize_t n = archive_read_data(a, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) fail("cannot unpack \"" + dest + "\": " + Why(a));
    if ((written += n) > declared)
      fail("cannot unpack \"" + dest + "\": it holds more than the " + std::to_string(declared) + " bytes it declares");
    for (la_ssize_t done = 0; done < n;) {
      ssize_t w = write(fd, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) fail("cannot write \"" + temp + "\": " + std::strerror(errno));
      done += w;
    }
  }
  if (fchmod(fd, 0644) != 0) fail("cannot write \"" + temp + "\": " + std::strerror(errno));
  if (close(fd) != 0) {
    unlink(temp.c_str());
    throw DownloadError("cannot write \"" + temp + "\": " + std::strerror(errno));
  }
  return temp;
}

}  // namespace

int Unpack(const std::string& archiveFile, const std::string& folder) {
  std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  std::set<std::string> names;
  std::vector<la_int64_t> sizes;  // declared, in entry order
  la_int64_t total = 0;
  {
    Reader a = OpenArchive(archiveFile);
    ForEachEntry(a.get(), archiveFile, [&](archive_entry* entry) {
      std::string name = CheckedName(entry);
      if (!names.insert(name).second) throw DownloadError("archive entry \"" + Shown(name) + "\" refused: it appears twice");
      if (names.size() > kMaxEntries)
        throw DownloadError("archive \"" + archiveFile + "\" refused: it has more than " +
                            std::to_string(kMaxEntries) + " entries");
      sizes.push_back(DeclaredSize(entry, name));
      // Compared before adding: a declared size may be anything up to 2^63.
      if (sizes.back() > kMaxBytes - total || (total += sizes.back()) > kMaxBytes)
        throw DownloadError("archive \"" + archiveFile + "\" refused: it unpacks to more than 1 GiB");
      if (archive_read_data_skip(a.get()) != ARCHIVE_OK)
        throw DownloadError("cannot read archive \"" + archiveFile + "\": " + Why(a.get()));
    });
  }
  struct stat packed {};
  if (stat(archiveFile.c_str(), &packed) != 0)
    throw DownloadError("cannot read archive \"" + archiveFile + "\": " + std::strerror(errno));
  if (total > kRatioFreeBytes && total / kMaxRatio > packed.st_size)
    throw DownloadError("archive \"" + archiveFile + "\" refused: it unpacks to " + std::to_string(total) +
                        " bytes, more than " + std::to_string(kMaxRatio) + " times its size");

  std::vector<std::pair<std::string, std::string>> written;  // temporary file, destination
  try {
    Reader a = OpenArchive(archiveFile);
    ForEachEntry(a.get(), archiveFile, [&](archive_entry* entry) {
      std::string name = CheckedName(entry);
      size_t i = written.size();
      if (i >= sizes.size() || DeclaredSize(entry, name) != sizes[i])
        throw DownloadError("archive \"" + archiveFile + "\" changed while unpacking");
      written.emplace_back(WriteBeside(a.get(), dir + name, sizes[i]), dir + name);
    });
    if (written.size() != names.size()) throw DownloadError("archive \"" + archiveFile + "\" changed while unpacking");
    for (const auto& [temp, dest] : written)
      if (rename(temp.c_str(), dest.c_str()) != 0)
        throw DownloadError("cannot replace \"" + dest + "\": " + std::strerror(errno));
  } catch (...) {
    for (const auto& w : written) unlink(w.first.c_str());
    throw;
  }
  // One sync for the whole folder, not one per file: the files are the
  // caller's to check and copy into place, the folder's names are kept.
  int dirFd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0 || fsync(dirFd) != 0) {
    std::string why = std::strerror(errno);
    if (dirFd >= 0) close(dirFd);
    throw DownloadError("cannot sync folder \"" + folder + "\": " + why);
  }
  close(dirFd);
  return static_cast<int>(written.size());
}

}  // namespace qvdownload
