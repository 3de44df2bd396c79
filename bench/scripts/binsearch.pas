program binsearch;
{ 200,000 lookups by binary search in a sorted array of 5,000 values. }
var
  a: array[0..4999] of int;
  k, hits: int;
  sum: lint;

function Find(x: int): int;
var lo, hi, mid: int;
begin
  lo := 0; hi := 4999; Result := -1;
  while lo <= hi do begin
    mid := (lo + hi) div 2;
    if a[mid] = x then begin Result := mid; lo := hi + 1 end
    else if a[mid] < x then lo := mid + 1
    else hi := mid - 1
  end
end;

begin
  for k := 0 to 4999 do a[k] := k * 3 + 1;
  hits := 0; sum := 0;
  for k := 0 to 199999 do begin
    if Find((k * 7) mod 15000) >= 0 then hits := hits + 1;
    sum := sum + Find((k * 13) mod 15001)
  end;
  writeln(sum * 10 + hits)
end.
