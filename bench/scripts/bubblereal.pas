program bubblereal;
{ 1,200 pseudo-random reals sorted by bubble sort that stops after a pass
  without a swap; a weighted sum of the sorted values. }
var
  a: array[0..1199] of real;
  i, j, n: int;
  seed: lint;
  t, sum: real;
  swapped: bool;
begin
  n := 1200; seed := 12345;
  for i := 0 to n - 1 do begin
    seed := seed * 16807 mod 2147483647;
    a[i] := seed / 2147483647.0 * 1000.0 - 500.0
  end;
  i := n - 1;
  repeat
    swapped := false;
    for j := 0 to i - 1 do
      if a[j] > a[j + 1] then begin
        t := a[j]; a[j] := a[j + 1]; a[j + 1] := t;
        swapped := true
      end;
    i := i - 1
  until not swapped;
  sum := 0.0;
  for i := 0 to n - 1 do sum := sum + a[i] * (i mod 7 + 1);
  writeln(sum)
end.
