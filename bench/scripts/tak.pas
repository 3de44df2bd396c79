program tak;
{ The Takeuchi function for a few argument triples: deep recursion through
  a forward-declared entry, since a routine's own name inside it is its
  result. }
var
  calls, sum: lint;
  i: int;

function Tak(x, y, z: int): int; forward;

function TakStep(x, y, z: int): int;
begin
  calls := calls + 1;
  if y < x then
    Result := Tak(Tak(x - 1, y, z), Tak(y - 1, z, x), Tak(z - 1, x, y))
  else
    Result := z
end;

function Tak(x, y, z: int): int;
begin
  Result := TakStep(x, y, z)
end;

begin
  calls := 0; sum := 0;
  for i := 0 to 3 do
    sum := sum + Tak(12 + i, 8, 4 - i) * (i + 1);
  writeln(sum * 1000000 + calls)
end.
