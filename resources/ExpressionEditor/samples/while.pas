/// ST: Counting with while
program counting;
var i: int;
begin
  i := 0;
  while i < 3 do
  begin
    i := i + 1;
    if i mod 2 = 1 then
      writeln(i)
  end
end.
