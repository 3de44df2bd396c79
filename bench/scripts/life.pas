program life;
{ Conway's game of life on a 48 by 48 torus for 60 generations. }
var
  g, h: array[0..47] of array[0..47] of bool;
  i, j, n, gen, alive, di, dj: int;
begin
  for i := 0 to 47 do
    for j := 0 to 47 do
      g[i][j] := ((i * 7 + j * 13) mod 5 = 0) or ((i + j) mod 7 = 0);
  for gen := 1 to 60 do begin
    for i := 0 to 47 do
      for j := 0 to 47 do begin
        n := 0;
        for di := -1 to 1 do
          for dj := -1 to 1 do
            if ((di <> 0) or (dj <> 0)) and g[(i + di + 48) mod 48][(j + dj + 48) mod 48] then n := n + 1;
        h[i][j] := (n = 3) or (g[i][j] and (n = 2))
      end;
    g := h
  end;
  alive := 0;
  for i := 0 to 47 do
    for j := 0 to 47 do
      if g[i][j] then alive := alive + i + j;
  writeln(alive)
end.
