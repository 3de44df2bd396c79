program histogram;
{ 500,000 pseudo-random values counted into 256 bins. }
var
  bins: array[0..255] of int;
  i, r: int;
  s: lint;
begin
  for i := 0 to 255 do bins[i] := 0;
  r := 12345;
  for i := 1 to 500000 do begin
    r := (r * 1103 + 12345) mod 1048576;
    bins[r mod 256] := bins[r mod 256] + 1
  end;
  s := 0;
  for i := 0 to 255 do s := s + bins[i] * (i + 1);
  writeln(s)
end.
