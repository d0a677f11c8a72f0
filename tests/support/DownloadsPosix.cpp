// The download fixtures on Linux: the server started here, archives by
// libarchive, stamps by OpenSSL.
#include "support/Downloads.h"

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

// Runs a Python HTTP server as a child process and builds zip archives and SHA-256 stamps in
// memory. Constructor and child meet through a port file: the child writes it, the constructor
// waits for it, and Url() is right only from then on. The destructor ends the child. environ
// passes this process's environment to the child; POSIX leaves its declaration to the program.
extern char** environ;

namespace helmsor::test {

namespace {

// A certificate for 127.0.0.1 signed by its own key, and the key, as PEM files.
void WriteSelfSignedCertificate(const std::string& certFile, const std::string& keyFile) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  if (!key || !cert) throw std::runtime_error("cannot make a test certificate");
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  // Both times are offsets in seconds from now, so the certificate is valid for one day.
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  // Signing comes last because the signature covers the fields set above.
  X509_sign(cert, key, EVP_sha256());
  FILE* c = std::fopen(certFile.c_str(), "wb");
  FILE* k = std::fopen(keyFile.c_str(), "wb");
  // Evaluated from left to right, so nothing is written unless both files opened. The result is
  // checked only after the files and the OpenSSL objects are released.
  bool ok = c && k && PEM_write_X509(c, cert) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
  if (c) std::fclose(c);
  if (k) std::fclose(k);
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!ok) throw std::runtime_error("cannot write a test certificate");
}

}  // namespace

HttpServer::HttpServer(bool tls) : folder_(work_.Path() + "site/"), tls_(tls) {
  std::filesystem::create_directory(folder_);
  std::string script = SourcePath("tests/support/http_server.py");
  std::string portFile = work_.Path() + "port";
  std::string cert = work_.Path() + "cert.pem", key = work_.Path() + "key.pem";
  // The files must exist before the child starts, as it gets their paths as arguments.
  if (tls) WriteSelfSignedCertificate(cert, key);
  // Without TLS the null in the certificate's place ends the list early: the child sees the
  // script, the folder and the port file, and not the key's path.
  const char* argv[] = {"python3", script.c_str(), folder_.c_str(), portFile.c_str(),
                        tls ? cert.c_str() : nullptr, key.c_str(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "python3", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    throw std::runtime_error("cannot start python3 for the HTTP server");
  pid_ = pid;
  // The server writes its port once it listens; a server that never does has failed.
  for (int i = 0; i < 300 && !FileExists(portFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // 300 waits of 50 ms give the server about 15 seconds to write its port.
  if (!FileExists(portFile)) throw std::runtime_error("the HTTP server did not start");
  port_ = std::stoi(ReadFile(portFile));
}

HttpServer::~HttpServer() {
  // pid_ stays -1 until a child runs, and kill with -1 would signal every process this user may
  // signal.
  if (pid_ > 0) {
    kill(static_cast<pid_t>(pid_), SIGKILL);
    // Reaps the child so that no zombie stays. work_ is destroyed after this body, when the server
    // is gone.
    waitpid(static_cast<pid_t>(pid_), nullptr, 0);
  }
}

std::string FileUrl(const std::string& path) { return "file://" + path; }

std::string ZipOf(const std::vector<ZipEntry>& entries) {
  std::string out;
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  // Returning n tells libarchive that the whole block was taken.
  auto write = [](archive*, void* user, const void* buf, size_t n) -> la_ssize_t {
    static_cast<std::string*>(user)->append(static_cast<const char*>(buf), n);
    return static_cast<la_ssize_t>(n);
  };
  // A last block of 1 byte means no padding, so out ends where the archive ends.
  archive_write_set_bytes_in_last_block(a, 1);
  if (archive_write_open(a, &out, nullptr, write, nullptr) != ARCHIVE_OK)
    throw std::runtime_error(archive_error_string(a) ? archive_error_string(a) : "cannot write the archive");
  for (const ZipEntry& z : entries) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, z.name.c_str());
    if (z.kind == ZipEntry::Symlink) {
      archive_entry_set_filetype(e, AE_IFLNK);
      archive_entry_set_symlink(e, z.content.c_str());
      archive_entry_set_perm(e, 0777);
    } else if (z.kind == ZipEntry::Folder) {
      archive_entry_set_filetype(e, AE_IFDIR);
      archive_entry_set_perm(e, 0755);
    } else {
      archive_entry_set_filetype(e, AE_IFREG);
      archive_entry_set_perm(e, 0644);
      archive_entry_set_size(e, static_cast<la_int64_t>(z.content.size()));
    }
    if (archive_write_header(a, e) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a) ? archive_error_string(a) : "cannot write the archive");
    // A link's target already went into its header, so only files have data to write.
    if (z.kind == ZipEntry::File && !z.content.empty()) archive_write_data(a, z.content.data(), z.content.size());
    archive_entry_free(e);
  }
  // Closing writes the zip's central directory through the callback, so out is complete only after
  // it.
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

std::string StampOf(const std::string& content) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(content.data(), content.size(), md, &len, EVP_sha256(), nullptr);
  static const char hex[] = "0123456789abcdef";
  std::string out = "sha256:";
  for (unsigned int i = 0; i < len; ++i) {
    // High half first: the byte 0xA7 gives "a7".
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}

}  // namespace helmsor::test
