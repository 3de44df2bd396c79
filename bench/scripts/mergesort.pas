program mergesort;
{ 50,000 pseudo-random integers sorted by a recursive merge sort with a
  scratch array. }
var
  a, t: array[0..49999] of int;
  seed, sum: lint;
  k: int;

procedure Sort(lo, hi: int); forward;

procedure SortStep(lo, hi: int);
var mid, i, j, q: int;
begin
  if hi - lo < 1 then exit;
  mid := (lo + hi) div 2;
  Sort(lo, mid); Sort(mid + 1, hi);
  i := lo; j := mid + 1; q := lo;
  while (i <= mid) and (j <= hi) do begin
    if a[i] <= a[j] then begin t[q] := a[i]; i := i + 1 end
    else begin t[q] := a[j]; j := j + 1 end;
    q := q + 1
  end;
  while i <= mid do begin t[q] := a[i]; i := i + 1; q := q + 1 end;
  while j <= hi do begin t[q] := a[j]; j := j + 1; q := q + 1 end;
  for q := lo to hi do a[q] := t[q]
end;

procedure Sort(lo, hi: int);
begin
  SortStep(lo, hi)
end;

begin
  seed := 1;
  for k := 0 to 49999 do begin
    seed := seed * 48271 mod 2147483647;
    a[k] := seed mod 100000
  end;
  Sort(0, 49999);
  sum := 0;
  for k := 0 to 49999 do if k mod 97 = 0 then sum := sum + a[k] * (k mod 13);
  writeln(sum)
end.
