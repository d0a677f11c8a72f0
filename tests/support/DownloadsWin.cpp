// The download fixtures under Wine: servers asked of the launcher CTest
// started on the Linux side (its port in HELMSOR_DOWNLOAD_SERVER_STATE),
// archives by minizip, stamps by bcrypt.
#include "platform/values/WinText.h"

#include <bcrypt.h>
#include <winhttp.h>
#include <zlib.h>
// after zlib.h and zip.h, which it needs
#include <minizip/zip.h>
#include <minizip/iowin32.h>

#include <sstream>
#include <stdexcept>

#include "support/Downloads.h"

namespace helmsor::test {

namespace {

// The launcher's answer to a GET of path.
std::string AskLauncher(const std::string& path) {
  std::string state = HELMSOR_DOWNLOAD_SERVER_STATE;
  if (!FileExists(state))
    throw std::runtime_error("no download-server launcher (" + state + "): run the tests through ctest");
  int port = std::stoi(ReadFile(state));
  // No proxy, so that a proxy set on the machine cannot catch requests to 127.0.0.1.
  HINTERNET session = WinHttpOpen(L"helmsor-tests", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
  // Each handle is opened only if the one before it was, so testing request alone covers all
  // three.
  HINTERNET connect = session ? WinHttpConnect(session, L"127.0.0.1", static_cast<INTERNET_PORT>(port), 0) : nullptr;
  // Widens byte by byte, which is right only for ASCII paths such as "/start?tls=1".
  std::wstring wpath(path.begin(), path.end());
  HINTERNET request = connect ? WinHttpOpenRequest(connect, L"GET", wpath.c_str(), nullptr, WINHTTP_NO_REFERER,
                                                   WINHTTP_DEFAULT_ACCEPT_TYPES, 0)
                              : nullptr;
  std::string body;
  bool ok = request && WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0) &&
            WinHttpReceiveResponse(request, nullptr);
  // The body comes in pieces of up to 4096 bytes; a read of 0 bytes marks its end. Without an
  // answer the loop never starts.
  for (DWORD n = 0; ok;) {
    char buf[4096];
    if (!WinHttpReadData(request, buf, sizeof buf, &n) || n == 0) break;
    body.append(buf, n);
  }
  // Closes children before their parents and skips handles that were never opened. It runs before
  // the throw below, so a failure leaves none open.
  for (HINTERNET h : {request, connect, session})
    if (h) WinHttpCloseHandle(h);
  if (!ok) throw std::runtime_error("the download-server launcher does not answer " + path);
  return body;
}

}  // namespace

HttpServer::HttpServer(bool tls) : tls_(tls) {
  std::istringstream answer(AskLauncher(tls ? "/start?tls=1" : "/start?tls=0"));
  // The answer is two words, the port and then the folder. Reading stops at white space, so the
  // folder's path must contain none.
  if (!(answer >> port_ >> folder_)) throw std::runtime_error("the download-server launcher started no server");
}

HttpServer::~HttpServer() {
  // An exception leaving a destructor would end the program, so a launcher that is gone is
  // ignored.
  try {
    AskLauncher("/stop/" + std::to_string(port_));
  } catch (const std::exception&) {
  }
}

std::string FileUrl(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p.size() > 1 && p[1] == ':' ? "file:///" + p : "file://" + p;
}

std::string ZipOf(const std::vector<ZipEntry>& entries) {
  // minizip writes to a file here, so the archive is built in a temporary folder and read back.
  TempDir dir;
  std::string file = dir.Path() + "archive.zip";
  zlib_filefunc64_def io;
  fill_win32_filefunc64A(&io);
  zipFile z = zipOpen2_64(file.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
  if (!z) throw std::runtime_error("cannot write the archive");
  for (const ZipEntry& e : entries) {
    zip_fileinfo info{};
    // Made on Unix (3), with the file's mode in the high half, as libarchive writes it.
    unsigned long mode = e.kind == ZipEntry::Symlink ? 0120777 : e.kind == ZipEntry::Folder ? 040755 : 0100644;
    // For a plain file 0100644 is 0x81A4, giving 0x81A40000; a folder gives 0x41ED0010, the low
    // half being the DOS attributes.
    info.external_fa = (mode << 16) | (e.kind == ZipEntry::Folder ? FILE_ATTRIBUTE_DIRECTORY : 0);
    const std::string& data = e.content;
    // Method 0 stores the bytes as they are; a link's target is written as such data.
    bool stored = e.kind != ZipEntry::File;
    // The chain stops at the first step that fails. Negative window bits ask for raw deflate
    // without a zlib header, as zip needs; 3 << 8 | 20 puts Unix in the high byte and format
    // version 2.0 in the low one.
    if (zipOpenNewFileInZip4_64(z, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
                                stored ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                nullptr, 0, 3 << 8 | 20, e.utf8Name ? 0x800 : 0, 0) != ZIP_OK ||
        (e.kind != ZipEntry::Folder && !data.empty() &&
         zipWriteInFileInZip(z, data.data(), static_cast<unsigned>(data.size())) != ZIP_OK) ||
        zipCloseFileInZip(z) != ZIP_OK)
      throw std::runtime_error("cannot write the archive");
  }
  // Writes the central directory and closes the file, so it must come before the file is read.
  if (zipClose(z, nullptr) != ZIP_OK) throw std::runtime_error("cannot write the archive");
  return ReadFile(file);
}

std::string StampOf(const std::string& content) {
  unsigned char md[32];
  BCRYPT_ALG_HANDLE alg = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  // Each step runs only if the one before succeeded, so a handle that was never made stays null
  // for the clean-up.
  bool ok = BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
            BCRYPT_SUCCESS(BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0)) &&
            BCRYPT_SUCCESS(BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(content.data())),
                                          static_cast<ULONG>(content.size()), 0)) &&
            BCRYPT_SUCCESS(BCryptFinishHash(hash, md, sizeof md, 0));
  // The hash goes before the provider it was made from.
  if (hash) BCryptDestroyHash(hash);
  if (alg) BCryptCloseAlgorithmProvider(alg, 0);
  if (!ok) throw std::runtime_error("cannot compute a SHA-256");
  static const char hex[] = "0123456789abcdef";
  std::string out = "sha256:";
  for (unsigned char c : md) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

}  // namespace helmsor::test
