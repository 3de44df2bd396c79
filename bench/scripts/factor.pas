program factor;
{ Prime factors of 2..40,000 by trial division with repeat-until loops. }
var n, m, p, count: int; sum: lint;
begin
  sum := 0; count := 0;
  for n := 2 to 40000 do begin
    m := n; p := 2;
    repeat
      if m mod p = 0 then begin
        sum := sum + p; count := count + 1; m := m div p
      end else if p * p > m then begin
        sum := sum + m; count := count + 1; m := 1
      end else p := p + 1
    until m = 1
  end;
  writeln(sum * 10 + count mod 10)
end.
