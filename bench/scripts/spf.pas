program spf;
{ Smallest prime factors of every number up to 200,000 by a sieve, then
  the count of prime factors of each, by repeated division. }
var
  f: array[0..200000] of int;
  i, j, m, n, k: int;
  total: lint;
begin
  n := 200000;
  for i := 0 to n do f[i] := 0;
  for i := 2 to n do
    if f[i] = 0 then begin
      j := i;
      while j <= n do begin
        if f[j] = 0 then f[j] := i;
        j := j + i
      end
    end;
  total := 0;
  for i := 2 to n do begin
    m := i; k := 0;
    while m > 1 do begin m := m div f[m]; k := k + 1 end;
    total := total + k * (i mod 10) + f[i] mod 7
  end;
  writeln(total)
end.
