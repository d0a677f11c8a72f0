#include "JsonParams.h"

#include <nlohmann/json.hpp>

#include "JobObject.h"
#include "JsonConditions.h"

namespace btsvr {

using helmsor::Variant;
using nlohmann::json;

namespace {

const char* const kKeys[] = {"queue", "company", "user", "job", "connection", "logName"};

// The parser itself keeps its own stack, but everything after it (building
// variants, destroying values) walks the tree: the depth is refused while
// parsing, before any of that happens.
json ParseBounded(const std::string& text) {
  auto limit = [](int depth, json::parse_event_t event, json&) {
    // The outermost bracket is reported at depth 0, so 64 nested levels pass and the 65th opening
    // bracket is refused.
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kMaxNesting)
      throw ParamsError("nested deeper than " + std::to_string(kMaxNesting) + " levels");
    return true;
  };
  // The library's messages begin with their own code in brackets.
  auto plain = [](const json::exception& e) {
    std::string what = e.what();
    // Searching backwards from the first "]" accepts only that bracket as the end of the code:
    // "[json.exception.x.1] text" gives "text", and a later "] " in the message is left alone.
    size_t end = what.rfind("] ", what.find(']'));
    return end == std::string::npos ? what : what.substr(end + 2);
  };
  try {
    return json::parse(text, limit);
  } catch (const json::out_of_range& e) {
    throw ParamsError("a number is out of range: " + plain(e));
  } catch (const json::exception& e) {
    throw ParamsError("not valid JSON: " + plain(e));
  }
}

// A NUL ends a text wherever it is read as a C string (SQLite stops reading
// a statement there), so no text of the document may hold one: refused with
// the place it is in, before any value is built.
void RefuseNul(const json& j, const std::string& where) {
  if (j.is_string()) {
    if (j.get_ref<const std::string&>().find('\0') != std::string::npos)
      throw ParamsError(where + ": holds a NUL character");
  } else if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key().find('\0') != std::string::npos)
        throw ParamsError((where.empty() ? "" : where + ": ") + "a key holds a NUL character");
      RefuseNul(it.value(), where.empty() ? it.key() : where + "." + it.key());
    }
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) {
      // The six-element form's elements are named as the object form names them.
      std::string at = where.empty() && j.size() == 6 ? kKeys[i] : where + "[" + std::to_string(i) + "]";
      RefuseNul(j[i], at);
    }
  }
}

// Elements 0, 1, 2, 4 and 5 are texts; numbers are accepted and kept.
Variant TextElement(const json& j, const std::string& where) {
  if (j.is_string() || j.is_number() || j.is_null()) return JobElement(j, where);
  throw ParamsError(where + ": expected a text");
}

Variant PositionalJob(const json& job, const json& mode) {
  if (!job.is_array() && !job.is_null()) throw ParamsError("job: expected the job's array or the job object");
  std::vector<Variant> out;
  // A null job has size 0, so the loop adds nothing and a mode beside it is refused below.
  for (size_t i = 0; i < job.size(); ++i) out.push_back(JobElement(job[i], "job[" + std::to_string(i) + "]"));
  if (!mode.is_null()) {
    if (out.size() < 2) throw ParamsError("mode: the job's array has no element 1 to hold the cancel mode");
    if (!out[1].IsEmpty() && !(out[1].IsString() && out[1].AsString().empty()))
      throw ParamsError("mode: job[1] holds the cancel mode already; give it once");
    out[1] = CancelMode(mode, "mode");
  }
  // No job and no mode give an empty variant, while a job of [] gives an array without elements.
  return job.is_null() && mode.is_null() ? Variant() : Variant::ArrayOf(std::move(out));
}

}  // namespace

Variant ParamsFromJson(const std::string& text) {
  json doc = ParseBounded(text);
  RefuseNul(doc, "");
  std::vector<json> elems(6);
  json mode;
  if (doc.is_object()) {
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      bool known = it.key() == "mode";
      if (known) mode = it.value();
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
    if (i != 3) {
      out.push_back(TextElement(elems[i], kKeys[i]));
    } else if (elems[3].is_object()) {
      if (!mode.is_null()) throw ParamsError("mode: the job object gives the cancel mode in its field \"cancel\"");
      out.push_back(JobFromObject(elems[3]));
    } else {
      out.push_back(PositionalJob(elems[3], mode));
    }
  }
  return Variant::ArrayOf(std::move(out));
}

}  // namespace btsvr
