program heapsort;
{ 30,000 pseudo-random integers sorted in place by heapsort; a checksum of
  the sorted order. }
var
  a: array[0..29999] of int;
  seed, sum: lint;
  i, n, top: int;
  sorted: bool;

procedure SiftDown(root, last: int);
var child, t: int;
begin
  while root * 2 + 1 <= last do begin
    child := root * 2 + 1;
    if child < last then
      if a[child] < a[child + 1] then child := child + 1;
    if a[root] < a[child] then begin
      t := a[root]; a[root] := a[child]; a[child] := t;
      root := child
    end else
      break
  end
end;

begin
  n := 30000;
  seed := 42;
  for i := 0 to n - 1 do begin
    seed := seed * 16807 mod 2147483647;
    a[i] := seed mod 1000000
  end;
  for i := (n - 2) div 2 downto 0 do SiftDown(i, n - 1);
  for i := n - 1 downto 1 do begin
    top := a[0]; a[0] := a[i]; a[i] := top;
    SiftDown(0, i - 1)
  end;
  sorted := true; sum := 0;
  for i := 0 to n - 1 do begin
    if i > 0 then
      if a[i - 1] > a[i] then sorted := false;
    sum := sum + a[i] * (i mod 7)
  end;
  if sorted then writeln(sum) else writeln(-1)
end.
