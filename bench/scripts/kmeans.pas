program kmeans;
{ 3,000 points in the plane, as records, grouped into 5 clusters by 15
  rounds of k-means. }
type
  Point = record x, y: real; c: int; end;
  Centre = record x, y, sx, sy: real; n: int; end;
var
  pt: array[0..2999] of Point;
  ce: array[0..4] of Centre;
  i, k, best, round, moved: int;
  d, bd, dx, dy, seed: real;
  total: real;
begin
  seed := 0.5;
  for i := 0 to 2999 do begin
    seed := seed * 3.987 * (1.0 - seed);
    pt[i].x := seed * 100.0 + (i mod 5) * 40.0;
    seed := seed * 3.987 * (1.0 - seed);
    pt[i].y := seed * 100.0 + (i mod 3) * 60.0;
    pt[i].c := -1
  end;
  for k := 0 to 4 do begin ce[k].x := pt[k * 7].x; ce[k].y := pt[k * 7].y end;
  for round := 1 to 15 do begin
    for k := 0 to 4 do begin ce[k].sx := 0.0; ce[k].sy := 0.0; ce[k].n := 0 end;
    moved := 0;
    for i := 0 to 2999 do begin
      best := 0; bd := 1.0e30;
      for k := 0 to 4 do begin
        dx := pt[i].x - ce[k].x; dy := pt[i].y - ce[k].y;
        d := dx * dx + dy * dy;
        if d < bd then begin bd := d; best := k end
      end;
      if pt[i].c <> best then moved := moved + 1;
      pt[i].c := best;
      ce[best].sx := ce[best].sx + pt[i].x;
      ce[best].sy := ce[best].sy + pt[i].y;
      ce[best].n := ce[best].n + 1
    end;
    for k := 0 to 4 do
      if ce[k].n > 0 then begin
        ce[k].x := ce[k].sx / ce[k].n; ce[k].y := ce[k].sy / ce[k].n
      end
  end;
  total := 0.0;
  for k := 0 to 4 do total := total + ce[k].x * (k + 1) + ce[k].y * (k + 2) + ce[k].n;
  writeln(Trunc(total * 100.0) + moved)
end.
