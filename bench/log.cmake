korvex_bench(bench_log SOURCES log_bench.cpp)
