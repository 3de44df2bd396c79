program bitsieve;
{ Primes below 1,000,000 by a sieve of bits packed into 32-bit words. }
var
  bits: array[0..31250] of uint32;
  i, j, n, count: int;
begin
  n := 1000000;
  for i := 0 to 31250 do bits[i] := 0;
  count := 0;
  for i := 2 to n - 1 do
    if (bits[i shr 5] and (1 shl (i and 31))) = 0 then begin
      count := count + 1;
      j := i + i;
      while j < n do begin
        bits[j shr 5] := bits[j shr 5] or (1 shl (j and 31));
        j := j + i
      end
    end;
  writeln(count)
end.
