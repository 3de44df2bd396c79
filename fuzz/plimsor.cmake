korvex_fuzz(plimsor_fuzz SOURCES plimsor_fuzz.cpp LIBS korvex_plimsor)
