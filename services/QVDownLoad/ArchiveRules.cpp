#include "ArchiveRules.h"

#include <cctype>

#include "QVDownLoad.h"
#include "platform/values/Text.h"

namespace qvdownload {

using helmsor::LowerCase;

namespace {

[[noreturn]] void Refuse(const std::string& name, const std::string& why) {
  throw DownloadError("archive entry \"" + Shown(name) + "\" refused: " + why);
}

// Names Windows opens as devices or stores under another name: CON, NUL,
// COM1 ... (with any extension), a trailing dot or blank, the characters
// it reserves. Refused on Linux too, so an archive unpacks alike on both.
bool WindowsCannotHold(const std::string& name) {
  if (name.back() == '.' || name.back() == ' ') return true;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || std::string("<>\"|?*").find(static_cast<char>(c)) != std::string::npos) return true;
  std::string stem = LowerCase(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
  return stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) &&
         std::isdigit(static_cast<unsigned char>(stem[3]));
}

}  // namespace

std::string Shown(const std::string& name) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
    else out += static_cast<char>(c);
  }
  return out;
}

std::string CheckedName(const Entry& entry) {
  const std::string& name = entry.name;
  if (entry.kind == EntryKind::Symlink) Refuse(name, "it is a symbolic link");
  if (entry.kind == EntryKind::Hardlink) Refuse(name, "it is a hard link");
  if (entry.kind != EntryKind::File) Refuse(name, "it is not a plain file");
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos)
    Refuse(name, "only plain file names, without folders, are unpacked");
  if (WindowsCannotHold(name)) Refuse(name, "Windows cannot hold a file of that name");
  return name;
}

void ArchiveCheck::Admit(const Entry& entry) {
  std::string name = CheckedName(entry);
  if (!names_.insert(LowerCase(name)).second) Refuse(name, "it appears twice");
  if (names_.size() > kMaxEntries)
    throw DownloadError("archive \"" + archive_ + "\" refused: it has more than " + std::to_string(kMaxEntries) +
                        " entries");
  if (!entry.sizeDeclared || entry.size < 0) Refuse(name, "it declares no size");
  // Compared before adding: a declared size may be anything up to 2^63.
  if (entry.size > kMaxUnpackedBytes - total_)
    throw DownloadError("archive \"" + archive_ + "\" refused: it unpacks to more than 1 GiB");
  total_ += entry.size;
  order_.push_back(name);
  sizes_.push_back(entry.size);
}

void ArchiveCheck::AdmitArchiveSize(long long archiveBytes) const {
  if (total_ > kRatioFreeBytes && total_ / kMaxRatio > archiveBytes)
    throw DownloadError("archive \"" + archive_ + "\" refused: it unpacks to " + std::to_string(total_) +
                        " bytes, more than " + std::to_string(kMaxRatio) + " times its size");
}

void ArchiveCheck::Recheck(size_t i, const Entry& entry) const {
  if (i >= sizes_.size() || CheckedName(entry) != order_[i] || !entry.sizeDeclared || entry.size != sizes_[i])
    throw DownloadError(ChangedText(archive_));
}

std::string HoldsMoreText(const std::string& dest, long long declared) {
  return "cannot unpack \"" + dest + "\": it holds more than the " + std::to_string(declared) + " bytes it declares";
}

std::string ChangedText(const std::string& archive) { return "archive \"" + archive + "\" changed while unpacking"; }

}  // namespace qvdownload
