/// ST: Sum of squares
program squares;
var i, s: int;

function Sq(x: int): int;
begin
  Result := x * x
end;

begin
  s := 0;
  for i := 1 to 4 do
    s := s + Sq(i);
  writeln(s)
end.
