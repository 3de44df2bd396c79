program heapperm;
{ Every permutation of nine elements by Heap's algorithm, without
  recursion; each permutation is folded into a checksum. }
var
  a, c: array[0..8] of int;
  i, n, t: int;
  count, sum: lint;
begin
  n := 9;
  for i := 0 to n - 1 do begin a[i] := i + 1; c[i] := 0 end;
  count := 1; sum := a[0] * 3 + a[n - 1];
  i := 1;
  while i < n do
    if c[i] < i then begin
      if i mod 2 = 0 then begin t := a[0]; a[0] := a[i]; a[i] := t end
      else begin t := a[c[i]]; a[c[i]] := a[i]; a[i] := t end;
      count := count + 1;
      sum := sum + a[0] * 3 + a[n - 1] + a[4] * (count mod 5);
      c[i] := c[i] + 1;
      i := 1
    end else begin
      c[i] := 0;
      i := i + 1
    end;
  writeln(count * 1000000 + sum mod 1000000)
end.
