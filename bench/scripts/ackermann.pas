program ackermann;
{ Ackermann's function A(2, n) and A(3, n) for small n. }
var i: int; total: lint;

function Ack(m, n: int): int; forward;

function AckStep(m, n: int): int;
begin
  if m = 0 then Result := n + 1
  else if n = 0 then Result := Ack(m - 1, 1)
  else Result := Ack(m - 1, Ack(m, n - 1))
end;

function Ack(m, n: int): int;
begin
  Result := AckStep(m, n)
end;

begin
  total := 0;
  for i := 1 to 6 do total := total + Ack(3, i) * i + Ack(2, i * 10);
  writeln(total)
end.
