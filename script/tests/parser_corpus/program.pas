program Stations;
{ Polls the stations and keeps a running total. }
const
  Limit = 16#FF;
  Scale: real = 2.5e1;
  Greeting = 'Hi'#13#10'there';
var
  total, count: integer := 0;
  values: array [1..10] of real;
  flags: array [4] of boolean;

function Average(var data: array [1..10] of real; n: integer): real;
var
  i: integer;
  sum: real;
begin
  sum := 0;
  for i := 1 to n do
    sum := sum + data[i];
  if n > 0 then
    Average := sum / n
  else
    Average := 0
end;

procedure Report(code: integer);
begin
  case code of
    0, 1: writeln('ok');
    2: begin
         write(code:4, ' warn');
         writeln('')
       end;
  otherwise
    writeln('code ', code)
  end
end;

begin
  count := 0;
  while count < Limit do
  begin
    count := count + 1;
    if (count mod 2 = 0) and not flags[count shr 1] then
      continue;
    total := total + count * 2 shl 1
  end;
  repeat
    count := count - 1
  until count <= 0;
  values[1] := Average(values, 10);
  Report(total div 3);
  total := -count + low(values) + add(1, 2, 3);
  exit
end.
