program popcount;
{ Set bits of 300,000 numbers counted by shifting. }
var k, total: lint;

function Bits(v: lint): int;
var c: int;
begin
  c := 0;
  while v <> 0 do begin
    c := c + (v and 1);
    v := v shr 1
  end;
  Result := c
end;

begin
  total := 0;
  for k := 1 to 300000 do total := total + Bits(k * 2654435761 mod 4294967296);
  writeln(total)
end.
