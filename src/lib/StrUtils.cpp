#include "lib/StrUtils.h"

#include "platform/components/Component.h"
#include "platform/os/EnvDefaults.h"
#include "platform/values/Text.h"

namespace helmsor {

namespace {

// The one search every helper uses: character-boundary aware, and an empty
// pattern is never found.
size_t Find(const std::string& text, const std::string& what, size_t from = 0) {
  if (what.empty() || from >= text.size()) return std::string::npos;
  return FindText(text, what, from);
}

}  // namespace

std::string GetField(std::string S, const std::string& Sep, int N) {
  std::string part;
  int i = 1;
  bool more = !S.empty();
  size_t start = 0;  // the front of S already cut off
  while (i <= N && more) {
    size_t p = Find(S, Sep, start);
    if (p != std::string::npos) {
      part = S.substr(start, p - start);
      start = p + Sep.size();
      ++i;
    } else {
      part = S.substr(start);
      more = false;
    }
  }
  if (i < N) return {};
  return part;
}

int FieldCount(const std::string& S, const std::string& Sep) {
  if (S.empty()) return 0;
  // Overwriting the first byte of each occurrence moves the next search on
  // while still letting overlapping occurrences be found.
  const char mark = (!Sep.empty() && Sep[0] == '#') ? '*' : '#';
  std::string work = S;
  int count = 0;
  for (;;) {
    ++count;
    size_t p = Find(work, Sep);
    if (p == std::string::npos) break;
    work[p] = mark;
  }
  return count;
}

void SplitHead(std::string& S, const std::string& Sep, std::string& Head) {
  size_t p = Find(S, Sep);
  if (p != std::string::npos) {
    std::string head = S.substr(0, p);
    std::string rest = S.substr(p + Sep.size());
    Head = std::move(head);
    S = std::move(rest);
  } else {
    std::string head = std::move(S);
    S.clear();
    Head = std::move(head);
  }
}

Variant IIF(bool Cond, const Variant& WhenTrue, const Variant& WhenFalse) {
  return Cond ? WhenTrue : WhenFalse;
}

std::string ReplaceAll(std::string S, const std::string& Old, const std::string& New, bool DoTrim) {
  if (!SameText(Old, New) && !Old.empty()) {
    // Restarting from the start would find Old inside New for ever; such a
    // pair continues behind each insertion instead.
    const bool newHoldsOld = Find(New, Old) != std::string::npos;
    size_t p = Find(S, Old);
    while (p != std::string::npos) {
      S.replace(p, Old.size(), New);
      p = Find(S, Old, newHoldsOld ? p + New.size() : 0);
    }
  }
  if (DoTrim) TrimInPlace(S);  // S is this function's own copy
  return S;
}

std::string GetStrPropByName(const TComponent* AComponent, const std::string& APropName) {
  std::string value;
  if (!AComponent || APropName.empty()) return value;
  if (!AComponent->GetStrProp(APropName, &value)) value.clear();
  return value;
}

void SetStrPropByName(TComponent* AComponent, const std::string& APropName, const std::string& AValue) {
  if (!AComponent || APropName.empty()) return;
  AComponent->SetStrProp(APropName, AValue);
}

}  // namespace helmsor
