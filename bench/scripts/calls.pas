program calls;
{ 300,000 calls of small routines with two parameters each. }
var
  i, s: int;

function Mix(a, b: int): int;
begin
  Result := (a * 3 + b) mod 10007
end;

procedure Bump(var v: int; by: int);
begin
  v := v + by
end;

begin
  s := 1;
  for i := 1 to 300000 do begin
    s := Mix(s, i);
    Bump(s, 1)
  end;
  writeln(s)
end.
