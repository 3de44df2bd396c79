program records;
{ 1,000 particles as records in an array, moved 200 steps inside a box. }
type Particle = record x, y, vx, vy: int; hits: int; end;
var
  p: array[0..999] of Particle;
  i, s: int;
  total: lint;
begin
  for i := 0 to 999 do begin
    p[i].x := i mod 100; p[i].y := i div 10;
    p[i].vx := i mod 7 - 3; p[i].vy := i mod 5 - 2; p[i].hits := 0
  end;
  for s := 1 to 200 do
    for i := 0 to 999 do begin
      p[i].x := p[i].x + p[i].vx;
      p[i].y := p[i].y + p[i].vy;
      if (p[i].x < 0) or (p[i].x > 1000) then begin p[i].vx := -p[i].vx; p[i].hits := p[i].hits + 1 end;
      if (p[i].y < 0) or (p[i].y > 1000) then begin p[i].vy := -p[i].vy; p[i].hits := p[i].hits + 1 end
    end;
  total := 0;
  for i := 0 to 999 do total := total + p[i].x * 3 + p[i].y * 5 + p[i].hits;
  writeln(total)
end.
