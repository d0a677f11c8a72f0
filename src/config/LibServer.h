// LibServer: the stored-password coding and the library's own alert log.
//
// Passwords are stored as hexadecimal pairs, byte i rotated right by (i mod 8)
// bits. The alert log is a daily text file "<folder>/Log/Alert_NORVEGenerator_
// YYYYMMDD.log" for failures no caller is told about; every line is opened,
// appended and closed on its own. None of these routines raises, and none
// writes a decoded password anywhere.
#pragma once

#include <exception>
#include <string>

namespace helmsor {

// Marker texts of the coding.
inline constexpr const char* kEmptyPasswordMarker = "UX_Hjc_IbUwwaMaph_VqdBbeyVyqmDfFgczj";
inline constexpr const char* kNeverEncodedMarker = "QV_Say_Never_Has_Password";
inline constexpr const char* kPasswordErrorMarker = "QV_Say_Password_Error";

// Lower-case hexadecimal; the empty password is encoded as the marker.
std::string EncodeSQLSa(const std::string& password);
// The password, "" for an empty text or the empty-password marker, or
// kPasswordErrorMarker (with one error report in the alert log) when a pair
// is not hexadecimal. A trailing odd character is ignored.
std::string DecodeSQLSa(const std::string& encoded) noexcept;

// Base folder of the alert log ("Log" below it): "ClientPath", else
// "ServerPath" of the registry key, else the user's private state folder
// ("<StateDir>/helmsor/", created 0700 and refused when another user owns it
// or others may enter it); empty when the user has none.
std::string GetAlertLogFolder() noexcept;
// Appends "[<date time>] text" and a line end to the day's file, created
// private to the user, never through a link; False when it could not.
bool WriteAlertLog(const std::string& text) noexcept;
// Writes an exception (or none) as a block of alert-log lines: a header
// naming the place, the exception's detail lines by kind, and the programmer
// message. Write failures are ignored.
void WriteErrorReport(const std::exception* e, const std::string& place,
                      const std::string& programmerMessage) noexcept;

// Shared by the alert writers: creates folder (with parents), appends
// "[stamp] text\r\n" to folder + fileName. False on any failure.
bool AppendAlertLine(const std::string& folder, const std::string& fileName,
                     const std::string& stamp, const std::string& text) noexcept;

}  // namespace helmsor
