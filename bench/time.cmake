korvex_bench(bench_time SOURCES time_bench.cpp)
