// The unpack on Windows: a zip archive read with minizip, twice, once to
// check every entry against the rules (ArchiveRules.h) and once to write the
// files, so a hostile archive writes nothing. The data of an entry are taken
// raw and inflated here with zlib, so that an entry holding more than it
// declares is seen as such (minizip would stop at the declared size) and
// its checksum is checked by this code.
#include "ArchiveRules.h"
#include "QVDownLoad.h"
#include "platform/values/WinText.h"

#include <zlib.h>
// after zlib.h and unzip.h, which it needs
#include <minizip/unzip.h>
#include <minizip/iowin32.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace qvdownload {

using helmsor::win::Wide;
using helmsor::win::Narrow;
using helmsor::win::ErrorTextAndCode;

namespace {

using Reader = std::unique_ptr<void, int (*)(unzFile)>;

constexpr unsigned long kUtf8Names = 0x800;  // general purpose flag bit 11
constexpr unsigned long kEncrypted = 0x1;

[[noreturn]] void Damaged(const std::string& file, const std::string& why) {
  throw DownloadError("cannot read archive \"" + file + "\": " + why);
}

Reader OpenArchive(const std::string& file) {
  zlib_filefunc64_def io;
  fill_win32_filefunc64W(&io);
  std::wstring path = Wide(file);
  Reader z(unzOpen2_64(path.c_str(), &io), &unzClose);
  if (!z) Damaged(file, "it is not a zip archive, or it is damaged");
  return z;
}

// The entry under minizip's cursor as the rules see it.
Entry Described(unzFile z, const std::string& file, unz_file_info64* info) {
  char name[1024];
  if (unzGetCurrentFileInfo64(z, info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
    Damaged(file, "an entry cannot be read");
  Entry e;
  e.name.assign(name, std::min<size_t>(info->size_filename, sizeof name - 1));
  // A name marked UTF-8 is checked as it will be written, in this system's
  // code page; others are in the code page of the machine that made the
  // archive, taken to be this one's.
  if (info->flag & kUtf8Names) e.name = Narrow(Wide(e.name, CP_UTF8));
  e.sizeDeclared = true;  // the central directory always has it
  e.size = static_cast<long long>(info->uncompressed_size);
  const unsigned madeBy = static_cast<unsigned>(info->version >> 8);
  const unsigned long mode = info->external_fa >> 16;
  const unsigned long type = mode & 0170000;
  if ((madeBy == 3 || madeBy == 19) && type != 0) {  // Unix and macOS keep the file's mode
    e.kind = type == 0100000 ? EntryKind::File
             : type == 0120000 ? EntryKind::Symlink
             : type == 0040000 ? EntryKind::Folder
                               : EntryKind::Other;
  } else if (info->external_fa & FILE_ATTRIBUTE_REPARSE_POINT) {
    e.kind = EntryKind::Symlink;
  } else if ((info->external_fa & FILE_ATTRIBUTE_DIRECTORY) || e.name.empty() || e.name.back() == '/' ||
             e.name.back() == '\\') {
    e.kind = EntryKind::Folder;
  }
  return e;
}

void ForEachEntry(unzFile z, const std::string& file, const std::function<void(const Entry&, const unz_file_info64&)>& each) {
  int rc = unzGoToFirstFile(z);
  for (; rc == UNZ_OK; rc = unzGoToNextFile(z)) {
    unz_file_info64 info;
    Entry e = Described(z, file, &info);
    each(e, info);
  }
  if (rc != UNZ_END_OF_LIST_OF_FILE) Damaged(file, "its list of entries is damaged");
}

// The entry's data (inflated here, at most its declared size, checksum
// compared) into a new file beside dest; returns its name.
std::string WriteBeside(unzFile z, const std::string& archive, const unz_file_info64& info, const Entry& entry,
                        const std::string& dest) {
  static std::atomic<unsigned> counter{0};
  std::string temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; h == INVALID_HANDLE_VALUE; ++attempt) {
    temp = dest + "." + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(counter++) + ".part";
    h = CreateFileW(Wide(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD err = GetLastError();
    if (h == INVALID_HANDLE_VALUE && (err != ERROR_FILE_EXISTS || attempt > 100))
      throw DownloadError("cannot create a file beside \"" + dest + "\": " + ErrorTextAndCode(err));
  }
  z_stream inflater{};
  bool inflating = false;
  auto fail = [&](const std::string& why) {
    if (inflating) inflateEnd(&inflater);
    unzCloseCurrentFile(z);
    CloseHandle(h);
    DeleteFileW(Wide(temp).c_str());
    throw DownloadError(why);
  };
  if (info.flag & kEncrypted) fail("archive entry \"" + Shown(entry.name) + "\" refused: it is encrypted");
  if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
    fail("archive entry \"" + Shown(entry.name) + "\" refused: it is packed with a method this reader lacks");
  int method = 0, level = 0;
  // minizip refuses an entry whose local header disagrees with the central
  // directory (sizes, method, name): the archive is not what it says.
  if (unzOpenCurrentFile2(z, &method, &level, /*raw=*/1) != UNZ_OK)
    fail("cannot read archive \"" + archive + "\": entry \"" + Shown(entry.name) +
         "\" is recorded differently in its local header and in the central directory");
  const bool deflated = info.compression_method == Z_DEFLATED;
  if (deflated) {
    if (inflateInit2(&inflater, -MAX_WBITS) != Z_OK) fail("out of memory");
    inflating = true;
  }
  std::vector<unsigned char> raw(1 << 16), plain(1 << 16);
  long long written = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  bool ended = !deflated;
  auto put = [&](const unsigned char* data, size_t n) {
    if ((written += static_cast<long long>(n)) > entry.size) fail(HoldsMoreText(dest, entry.size));
    crc = crc32(crc, data, static_cast<uInt>(n));
    DWORD done = 0;
    if (!WriteFile(h, data, static_cast<DWORD>(n), &done, nullptr) || done != n)
      fail("cannot write \"" + temp + "\": " + ErrorTextAndCode(GetLastError()));
  };
  for (;;) {
    int n = unzReadCurrentFile(z, raw.data(), static_cast<unsigned>(raw.size()));
    if (n < 0) fail("cannot unpack \"" + dest + "\": the archive is damaged");
    if (n == 0) break;
    if (!deflated) {
      put(raw.data(), static_cast<size_t>(n));
      continue;
    }
    if (ended) fail(HoldsMoreText(dest, entry.size));  // data after the end of the stream
    inflater.next_in = raw.data();
    inflater.avail_in = static_cast<uInt>(n);
    while (inflater.avail_in > 0 && !ended) {
      inflater.next_out = plain.data();
      inflater.avail_out = static_cast<uInt>(plain.size());
      int rc = inflate(&inflater, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
        fail("cannot unpack \"" + dest + "\": its data are damaged");
      put(plain.data(), plain.size() - inflater.avail_out);
      ended = rc == Z_STREAM_END;
      if (rc == Z_BUF_ERROR && inflater.avail_out == plain.size()) break;
    }
  }
  // What is left in the inflater once the input ends.
  while (deflated && !ended) {
    inflater.next_out = plain.data();
    inflater.avail_out = static_cast<uInt>(plain.size());
    int rc = inflate(&inflater, Z_FINISH);
    put(plain.data(), plain.size() - inflater.avail_out);
    if (rc == Z_STREAM_END) ended = true;
    else if (inflater.avail_out != 0) fail("cannot unpack \"" + dest + "\": its data end early");
  }
  if (written != entry.size) fail("cannot unpack \"" + dest + "\": its data end early");
  if (crc != info.crc) fail("cannot unpack \"" + dest + "\": its data do not match their checksum");
  if (inflating) inflateEnd(&inflater);
  inflating = false;
  unzCloseCurrentFile(z);
  if (!CloseHandle(h)) {
    DWORD err = GetLastError();
    DeleteFileW(Wide(temp).c_str());
    throw DownloadError("cannot write \"" + temp + "\": " + ErrorTextAndCode(err));
  }
  return temp;
}

}  // namespace

int Unpack(const std::string& archiveFile, const std::string& folder) {
  std::string dir = folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder : folder + "\\";
  ArchiveCheck check(archiveFile);
  {
    Reader z = OpenArchive(archiveFile);
    ForEachEntry(z.get(), archiveFile, [&](const Entry& e, const unz_file_info64&) { check.Admit(e); });
  }
  WIN32_FILE_ATTRIBUTE_DATA packed;
  if (!GetFileAttributesExW(Wide(archiveFile).c_str(), GetFileExInfoStandard, &packed))
    Damaged(archiveFile, ErrorTextAndCode(GetLastError()));
  check.AdmitArchiveSize((static_cast<long long>(packed.nFileSizeHigh) << 32) | packed.nFileSizeLow);

  std::vector<std::pair<std::string, std::string>> written;  // temporary file, destination
  try {
    Reader z = OpenArchive(archiveFile);
    ForEachEntry(z.get(), archiveFile, [&](const Entry& e, const unz_file_info64& info) {
      size_t i = written.size();
      check.Recheck(i, e);
      written.emplace_back(WriteBeside(z.get(), archiveFile, info, e, dir + e.name), dir + e.name);
    });
    if (written.size() != check.Count()) throw DownloadError(ChangedText(archiveFile));
    for (const auto& [temp, dest] : written)
      if (!MoveFileExW(Wide(temp).c_str(), Wide(dest).c_str(), MOVEFILE_REPLACE_EXISTING))
        throw DownloadError("cannot replace \"" + dest + "\": " + ErrorTextAndCode(GetLastError()));
  } catch (...) {
    for (const auto& w : written) DeleteFileW(Wide(w.first).c_str());
    throw;
  }
  return static_cast<int>(written.size());
}

}  // namespace qvdownload
