// Text and list helpers shared by the batch framework, the job and the code
// converter: delimited fields, replacing, choosing between two values, and
// string properties of components reached by name.
//
// Texts are 8-bit strings in the process code page. Every search is
// case-sensitive and never lets a match start on the trailing byte of a
// double-byte character (GB 936, BIG5 950). No routine keeps state; only the
// reference arguments of SplitHead change.
#pragma once

#include <string>

#include "helmsor/Variant.h"

namespace helmsor {

class TComponent;

// Field N (numbered from 1) of S cut at Sep; empty when S has fewer fields or
// N < 1. The last field is everything after the last Sep. An empty Sep never
// matches, so S is then field 1.
std::string GetField(std::string S, const std::string& Sep, int N);

// Number of Sep-separated fields: 0 for an empty S, otherwise occurrences + 1
// (overlapping occurrences each count).
int FieldCount(const std::string& S, const std::string& Sep);

// Takes the text before the first Sep out of S into Head and leaves the text
// after the Sep in S. Without a Sep (or with an empty one) Head := S, S := "".
void SplitHead(std::string& S, const std::string& Sep, std::string& Head);

// A copy of WhenTrue when Cond holds, of WhenFalse otherwise.
Variant IIF(bool Cond, const Variant& WhenTrue, const Variant& WhenFalse);

// Replaces every Old in S by New, searching again from the start after each
// replacement (so a replacement may combine with the text after it). Nothing
// is replaced when Old and New differ only in ASCII letter case, or Old is
// empty. When New itself contains Old the search goes on behind the inserted
// text instead, so the call always ends. DoTrim removes blanks and control
// characters at both ends of the result.
std::string ReplaceAll(std::string S, const std::string& Old, const std::string& New, bool DoTrim);

// The string property APropName (any case) of AComponent; empty text for a
// missing component, an empty name, or no string property of that name.
std::string GetStrPropByName(const TComponent* AComponent, const std::string& APropName);
// Writes the string property; does nothing in the cases where reading gives "".
void SetStrPropByName(TComponent* AComponent, const std::string& APropName, const std::string& AValue);

}  // namespace helmsor
