korvex_bench(time_bench SOURCES time_bench.cpp)
