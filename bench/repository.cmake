# Unpacking a package (a tar.xz and a zip of 10 MB in 200 files) through
# unpackArchive, beside the archive library's own extraction of the same.
find_package(KF5Archive REQUIRED)
korvex_bench(repository_archive_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/repository_archive_bench.cpp
  LIBS korvex_repository KF5::Archive Qt5::Core)

# The longest stand-still of the GUI thread while a 40 MB list answer or a
# 40 MB download is handled by the client, beside reading the whole answer
# and parsing or writing it on the GUI thread.
korvex_bench(repository_reply_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/repository_reply_bench.cpp
  LIBS korvex_repository korvex_repository_testserver korvex_base Qt5::Network)
