program trialprimes;
{ The primes below 100,000 found by trial division by odd numbers up to
  the square root; their count and a weighted sum. }
var
  n, d, count: int;
  sum: lint;
  prime: bool;
begin
  count := 1; sum := 2;
  n := 3;
  while n < 100000 do begin
    prime := true;
    d := 3;
    while d * d <= n do begin
      if n mod d = 0 then begin prime := false; break end;
      d := d + 2
    end;
    if prime then begin
      count := count + 1;
      sum := sum + n mod 1000 * count
    end;
    n := n + 2
  end;
  writeln(sum * 100000 + count)
end.
