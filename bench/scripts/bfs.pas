program bfs;
{ Shortest paths by breadth-first search on a 120 by 120 grid with
  generated walls, from 12 starting cells, with a queue in an array. }
var
  wall: array[0..119] of array[0..119] of bool;
  dist: array[0..119] of array[0..119] of int;
  qx, qy: array[0..14399] of int;
  x, y, nx, ny, d, head, tail, s, dir, reached: int;
  total: lint;
begin
  for y := 0 to 119 do
    for x := 0 to 119 do
      wall[y][x] := ((x * 7 + y * 13 + x * y) mod 11 = 0) and (x + y > 0);
  total := 0;
  for s := 0 to 11 do begin
    for y := 0 to 119 do
      for x := 0 to 119 do dist[y][x] := -1;
    x := (s * 37) mod 120; y := (s * 53) mod 120;
    wall[y][x] := false;
    dist[y][x] := 0;
    qx[0] := x; qy[0] := y; head := 0; tail := 1; reached := 0;
    while head < tail do begin
      x := qx[head]; y := qy[head]; head := head + 1;
      d := dist[y][x];
      reached := reached + 1;
      total := total + d;
      for dir := 0 to 3 do begin
        nx := x; ny := y;
        case dir of
          0: nx := x + 1;
          1: nx := x - 1;
          2: ny := y + 1;
          3: ny := y - 1
        end;
        if (nx >= 0) and (nx < 120) and (ny >= 0) and (ny < 120) then
          if not wall[ny][nx] and (dist[ny][nx] < 0) then begin
            dist[ny][nx] := d + 1;
            qx[tail] := nx; qy[tail] := ny; tail := tail + 1
          end
      end
    end;
    total := total + reached * 1000
  end;
  writeln(total)
end.
