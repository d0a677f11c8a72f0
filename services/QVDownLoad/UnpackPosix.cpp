// The unpack: a zip archive read twice with libarchive, once to check every
// entry against the rules (ArchiveRules.h) and once to write the files, so a
// hostile archive writes nothing.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "ArchiveRules.h"
#include "QVDownLoad.h"

namespace qvdownload {

namespace {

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

// The entry as the rules see it.
Entry Described(archive_entry* entry) {
  const char* raw = archive_entry_pathname(entry);
  Entry e;
  e.name = raw ? raw : "";
  e.kind = archive_entry_symlink(entry) || archive_entry_filetype(entry) == AE_IFLNK ? EntryKind::Symlink
           : archive_entry_hardlink(entry)                                          ? EntryKind::Hardlink
           : archive_entry_filetype(entry) == AE_IFREG                              ? EntryKind::File
           : archive_entry_filetype(entry) == AE_IFDIR                              ? EntryKind::Folder
                                                                                    : EntryKind::Other;
  e.sizeDeclared = archive_entry_size_is_set(entry) != 0;
  e.size = archive_entry_size(entry);
  return e;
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
      fail(HoldsMoreText(dest, declared));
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
  ArchiveCheck check(archiveFile);
  {
    Reader a = OpenArchive(archiveFile);
    ForEachEntry(a.get(), archiveFile, [&](archive_entry* entry) {
      check.Admit(Described(entry));
      if (archive_read_data_skip(a.get()) != ARCHIVE_OK)
        throw DownloadError("cannot read archive \"" + archiveFile + "\": " + Why(a.get()));
    });
  }
  struct stat packed {};
  if (stat(archiveFile.c_str(), &packed) != 0)
    throw DownloadError("cannot read archive \"" + archiveFile + "\": " + std::strerror(errno));
  check.AdmitArchiveSize(packed.st_size);

  std::vector<std::pair<std::string, std::string>> written;  // temporary file, destination
  try {
    Reader a = OpenArchive(archiveFile);
    ForEachEntry(a.get(), archiveFile, [&](archive_entry* entry) {
      size_t i = written.size();
      Entry e = Described(entry);
      check.Recheck(i, e);
      written.emplace_back(WriteBeside(a.get(), dir + e.name, check.Size(i)), dir + e.name);
    });
    if (written.size() != check.Count()) throw DownloadError(ChangedText(archiveFile));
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
