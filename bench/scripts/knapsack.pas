program knapsack;
{ The 0/1 knapsack problem for 120 pseudo-random items and a capacity of
  8,000, by dynamic programming over one row of best values. }
var
  weight, value: array[0..119] of int;
  best: array[0..8000] of int;
  i, c, cap, seed, taken: int;
  check: lint;
begin
  cap := 8000; seed := 99;
  for i := 0 to 119 do begin
    seed := (seed * 1103 + 12345) mod 65536;
    weight[i] := 20 + seed mod 180;
    seed := (seed * 1103 + 12345) mod 65536;
    value[i] := 10 + seed mod 490
  end;
  for c := 0 to cap do best[c] := 0;
  for i := 0 to 119 do
    for c := cap downto weight[i] do begin
      taken := best[c - weight[i]] + value[i];
      if taken > best[c] then best[c] := taken
    end;
  check := 0;
  for c := 0 to cap do check := (check * 7 + best[c]) mod 1000000007;
  writeln(check * 100000 + best[cap])
end.
