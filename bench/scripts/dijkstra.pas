program dijkstra;
{ Shortest paths on a dense graph of 250 nodes with generated weights,
  from 6 sources, by the array form of Dijkstra's algorithm. }
var
  w: array[0..249] of array[0..249] of int;
  dist: array[0..249] of int;
  done: array[0..249] of bool;
  i, j, n, src, best, u, nd, round: int;
  total: lint;
begin
  n := 250;
  for i := 0 to n - 1 do
    for j := 0 to n - 1 do
      if (i * 17 + j * 31) mod 5 = 0 then w[i][j] := 1 + (i * j + 7 * i + 3 * j) mod 97
      else w[i][j] := 0;
  total := 0;
  for src := 0 to 5 do begin
    for i := 0 to n - 1 do begin dist[i] := 1000000000; done[i] := false end;
    dist[src * 41] := 0;
    for round := 1 to n do begin
      best := 1000000000; u := -1;
      for i := 0 to n - 1 do
        if not done[i] and (dist[i] < best) then begin best := dist[i]; u := i end;
      if u >= 0 then begin
        done[u] := true;
        for j := 0 to n - 1 do
          if w[u][j] > 0 then begin
            nd := best + w[u][j];
            if nd < dist[j] then dist[j] := nd
          end
      end
    end;
    for i := 0 to n - 1 do
      if dist[i] < 1000000000 then total := total + dist[i] * (i mod 9 + 1)
  end;
  writeln(total)
end.
