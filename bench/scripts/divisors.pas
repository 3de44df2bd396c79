program divisors;
{ Sums of proper divisors of 2..10,000 through a function; perfect and
  abundant numbers counted. }
var n, perfect, abundant: int; total: lint;

function DivisorSum(m: int): int;
var d, s: int;
begin
  s := 1; d := 2;
  while d * d <= m do begin
    if m mod d = 0 then begin
      s := s + d;
      if d * d <> m then s := s + m div d
    end;
    d := d + 1
  end;
  Result := s
end;

begin
  perfect := 0; abundant := 0; total := 0;
  for n := 2 to 10000 do begin
    total := total + DivisorSum(n);
    if DivisorSum(n) = n then perfect := perfect + 1
    else if DivisorSum(n) > n then abundant := abundant + 1
  end;
  writeln(total * 100 + perfect * 10 + abundant mod 10)
end.
