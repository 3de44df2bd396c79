program mandelbrot;
{ Points of a 250 by 250 grid that stay bounded for 50 iterations. }
var
  x, y, k, inside: int;
  cr, ci, zr, zi, t: real;
begin
  inside := 0;
  for y := 0 to 249 do begin
    ci := 2.0 * y / 250 - 1.0;
    for x := 0 to 249 do begin
      cr := 2.0 * x / 250 - 1.5;
      zr := 0.0; zi := 0.0; k := 0;
      while (k < 50) and (zr * zr + zi * zi <= 4.0) do begin
        t := zr * zr - zi * zi + cr;
        zi := 2.0 * zr * zi + ci;
        zr := t;
        k := k + 1
      end;
      if k = 50 then inside := inside + 1
    end
  end;
  writeln(inside)
end.
