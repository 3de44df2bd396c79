program sieve;
{ Primes up to 1,000,000 in a 1,000,001-element bool array. }
var
  flags: array[0..1000000] of bool;
  i, j, n: int;
begin
  for i := 0 to 1000000 do flags[i] := true;
  n := 0;
  for i := 2 to 1000000 do
    if flags[i] then begin
      n := n + 1;
      j := i + i;
      while j <= 1000000 do begin flags[j] := false; j := j + i end
    end;
  writeln(n)
end.
