korvex_bench(plimsor_bench SOURCES plimsor_bench.cpp LIBS korvex_plimsor)
