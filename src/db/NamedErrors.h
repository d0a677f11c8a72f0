// Puts a component's name in front of the database errors raised by what it
// calls, so that a message says which query or connection failed. The
// engine's native records are kept.
#pragma once

#include <string>
#include <utility>

#include "helmsor/Exceptions.h"

namespace helmsor::db {

template <class F>
decltype(auto) Named(const std::string& who, F&& f) {
  try {
    return std::forward<F>(f)();
  } catch (const EDBEngineError& e) {
    if (who.empty()) throw;
    throw EDBEngineError(who + ": " + e.Message(), e.Errors());
  } catch (const EDatabaseError& e) {
    if (who.empty()) throw;
    throw EDatabaseError(who + ": " + e.Message());
  }
}

}  // namespace helmsor::db
