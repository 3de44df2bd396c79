program quicksort;
{ 100,000 pseudo-random integers sorted in place by a recursive quicksort;
  a routine's own name inside it is its result, so the recursion goes
  through a forward-declared entry. }
var
  a: array[0..99999] of int;
  seed, sum: lint;
  k: int;
  sorted: bool;

procedure Sort(lo, hi: int); forward;

procedure Partition(lo, hi: int);
var i, j, p, t: int;
begin
  i := lo; j := hi; p := a[(lo + hi) div 2];
  while i <= j do begin
    while a[i] < p do i := i + 1;
    while a[j] > p do j := j - 1;
    if i <= j then begin
      t := a[i]; a[i] := a[j]; a[j] := t; i := i + 1; j := j - 1
    end
  end;
  if lo < j then Sort(lo, j);
  if i < hi then Sort(i, hi)
end;

procedure Sort(lo, hi: int);
begin
  Partition(lo, hi)
end;

begin
  seed := 42;
  for k := 0 to 99999 do begin
    seed := seed * 16807 mod 2147483647;
    a[k] := seed mod 1000000
  end;
  Sort(0, 99999);
  sorted := true; sum := 0;
  for k := 0 to 99999 do begin
    if k > 0 then
      if a[k - 1] > a[k] then sorted := false;
    sum := sum + a[k] * (k mod 7)
  end;
  if sorted then writeln(sum) else writeln(-1)
end.
