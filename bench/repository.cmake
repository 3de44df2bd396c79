# Unpacking a package (a tar.xz and a zip of 10 MB in 200 files) through
# unpackArchive, beside the archive library's own extraction of the same.
find_package(KF5Archive REQUIRED)
korvex_bench(repository_archive_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/repository_archive_bench.cpp
  LIBS korvex_repository KF5::Archive Qt5::Core)
