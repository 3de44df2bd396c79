program insertionsort;
{ 3,000 pseudo-random integers sorted by insertion. }
var
  a: array[0..2999] of int;
  i, j, v, r: int;
  s: lint;
  moving: bool;
begin
  r := 1;
  for i := 0 to 2999 do begin r := (r * 75 + 74) mod 65537; a[i] := r end;
  for i := 1 to 2999 do begin
    v := a[i]; j := i - 1; moving := true;
    while moving do
      if j < 0 then moving := false
      else if a[j] <= v then moving := false
      else begin a[j + 1] := a[j]; j := j - 1 end;
    a[j + 1] := v
  end;
  s := 0;
  for i := 0 to 2999 do s := s + a[i] * (i mod 10);
  writeln(s)
end.
