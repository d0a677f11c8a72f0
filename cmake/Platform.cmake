# What differs between the Linux and the Windows build, in one place.
#
# helmsor_platform_sources(VAR): drops from the list in VAR the files of the
# other platform (*Win.cpp and *WinTest.cpp on Linux, *Posix.cpp and
# *PosixTest.cpp on Windows).
function(helmsor_platform_sources var)
  if(WIN32)
    list(FILTER ${var} EXCLUDE REGEX "Posix(Test)?\\.cpp$")
  else()
    list(FILTER ${var} EXCLUDE REGEX "Win(Test)?\\.cpp$")
  endif()
  set(${var} ${${var}} PARENT_SCOPE)
endfunction()

if(WIN32)
  # Wide-character API by default, a lean windows.h, no min/max macros;
  # libxml2 is linked statically (scripts/windows-sources.sh).
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 LIBXML_STATIC)
  # Visibility has no meaning in a PE file: exports are named in .def files.
  add_compile_options(-Wno-attributes)
endif()
