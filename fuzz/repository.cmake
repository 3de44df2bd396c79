# The package programs' outside bytes: archives unpacked into a fresh
# folder, and the repository's replies from a scripted loopback server.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FUZZ_LZMA REQUIRED IMPORTED_TARGET liblzma)
korvex_fuzz(repository_archive_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/repository_archive_fuzz.cpp
  LIBS korvex_repository PkgConfig::FUZZ_LZMA)
korvex_fuzz(repository_replies_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/repository_replies_fuzz.cpp
  LIBS korvex_repository)
