program spigot;
{ The first 600 digits of pi by the Rabinowitz-Wagon spigot. }
var
  r: array[0..2000] of int;
  i, k, b, d, c, total, n: int;
begin
  n := 2000; total := 0; c := 0;
  for i := 0 to n do r[i] := 2000;
  k := n;
  while k > 0 do begin
    d := 0;
    i := k;
    while true do begin
      d := d + r[i] * 10000;
      b := 2 * i - 1;
      r[i] := d mod b;
      d := d div b;
      i := i - 1;
      if i = 0 then break;
      d := d * i
    end;
    total := (total * 7 + c + d div 10000) mod 1000003;
    c := d mod 10000;
    k := k - 14
  end;
  writeln(total)
end.
