#include "JsonParams.h"

#include <nlohmann/json.hpp>

namespace btsvr {

using helmsor::Variant;
using nlohmann::json;

namespace {

const char kRangeTag[] = "\x04";
const char kListTag[] = "\x05";

Variant ToVariant(const json& j, const std::string& where);

Variant ArrayToVariant(const json& items, const std::string& where, const char* tag) {
  std::vector<Variant> out;
  if (tag != nullptr) out.emplace_back(std::string(tag));
  for (size_t i = 0; i < items.size(); ++i) out.push_back(ToVariant(items[i], where + "[" + std::to_string(i) + "]"));
  return Variant::ArrayOf(std::move(out));
}

Variant ToVariant(const json& j, const std::string& where) {
  switch (j.type()) {
    case json::value_t::null:
      return Variant();
    case json::value_t::string:
      return Variant(j.get<std::string>());
    case json::value_t::boolean:
      return Variant(j.get<bool>());
    case json::value_t::number_unsigned: {
      uint64_t v = j.get<uint64_t>();
      if (v > static_cast<uint64_t>(INT32_MAX)) return Variant(static_cast<double>(v));
      return Variant(static_cast<int32_t>(v));
    }
    case json::value_t::number_integer: {
      int64_t v = j.get<int64_t>();
      if (v < INT32_MIN || v > INT32_MAX) return Variant(static_cast<double>(v));
      return Variant(static_cast<int32_t>(v));
    }
    case json::value_t::number_float:
      return Variant(j.get<double>());
    case json::value_t::array:
      return ArrayToVariant(j, where, nullptr);
    case json::value_t::object: {
      if (j.size() == 1 && j.contains("null") && j["null"] == true) return Variant::Null();
      if (j.size() == 1 && j.contains("range")) {
        const json& r = j["range"];
        if (!r.is_array() || r.size() != 2) throw ParamsError(where + ": \"range\" takes [low, high]");
        return ArrayToVariant(r, where + ".range", kRangeTag);
      }
      if (j.size() == 1 && j.contains("list")) {
        const json& l = j["list"];
        if (!l.is_array()) throw ParamsError(where + ": \"list\" takes an array");
        return ArrayToVariant(l, where + ".list", kListTag);
      }
      throw ParamsError(where + ": an object must be {\"null\": true}, {\"range\": [lo, hi]} or {\"list\": [...]}");
    }
    default:
      throw ParamsError(where + ": unsupported JSON value");
  }
}

// Elements 0, 1, 2, 4 and 5 are texts; numbers are accepted and kept.
Variant TextElement(const json& j, const std::string& where) {
  if (j.is_string() || j.is_number() || j.is_null()) return ToVariant(j, where);
  throw ParamsError(where + ": expected a text");
}

}  // namespace

Variant ParamsFromJson(const std::string& text) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    throw ParamsError(std::string("not valid JSON: ") + e.what());
  }
  static const char* const kKeys[] = {"queue", "company", "user", "job", "connection", "logName"};
  std::vector<json> elems(6);
  if (doc.is_object()) {
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      bool known = false;
      for (int i = 0; i < 6; ++i)
        if (it.key() == kKeys[i]) {
          elems[i] = it.value();
          known = true;
        }
      if (!known) throw ParamsError("unknown key \"" + it.key() + "\"");
    }
  } else if (doc.is_array()) {
    if (doc.size() != 6) throw ParamsError("the parameter array must have six elements, not " + std::to_string(doc.size()));
    for (int i = 0; i < 6; ++i) elems[i] = doc[i];
  } else {
    throw ParamsError("expected an object or a six-element array");
  }
  std::vector<Variant> out;
  for (int i = 0; i < 6; ++i) {
    if (i == 3) {
      if (!elems[3].is_array() && !elems[3].is_null()) throw ParamsError("job: expected an array");
      out.push_back(ToVariant(elems[3], "job"));
    } else {
      out.push_back(TextElement(elems[i], kKeys[i]));
    }
  }
  return Variant::ArrayOf(std::move(out));
}

}  // namespace btsvr
