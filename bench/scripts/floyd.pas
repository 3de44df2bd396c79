program floyd;
{ All-pairs shortest paths by Floyd-Warshall over 70 nodes. }
var
  d: array[0..69] of array[0..69] of int;
  i, j, k, n: int;
  sum: lint;
begin
  n := 70;
  for i := 0 to n - 1 do
    for j := 0 to n - 1 do
      if i = j then d[i][j] := 0
      else if (i * 17 + j * 29) mod 11 < 3 then d[i][j] := (i * j) mod 50 + 1
      else d[i][j] := 100000;
  for k := 0 to n - 1 do
    for i := 0 to n - 1 do
      for j := 0 to n - 1 do
        if d[i][k] + d[k][j] < d[i][j] then d[i][j] := d[i][k] + d[k][j];
  sum := 0;
  for i := 0 to n - 1 do
    for j := 0 to n - 1 do
      if d[i][j] < 100000 then sum := sum + d[i][j];
  writeln(sum)
end.
